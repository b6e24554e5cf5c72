/*
 * Each pick records its limit first, even when it then throws the refusal. The scripted result is
 * copied, not used up, so later picks answer it again.
 */
#include "screens_fake_picker.h"

namespace orsel::test {

QCoro::Task<MemoAttachmentPickResult> ScreensFakePicker::pickImages(int maxCount)
{
    requested.append(maxCount);
    if (refusal)
        throw MemoAttachmentPickException(*refusal);
    MemoAttachmentPickResult result = nextResult;
    // Five scripted drafts with a limit of 3 give the first three and set limitReached; exactly
    // three leave the flag as scripted.
    if (result.drafts.size() > maxCount) {
        result.drafts = result.drafts.mid(0, maxCount);
        result.limitReached = true;
    }
    co_return result;
}

QCoro::Task<> ScreensFakePicker::discardDrafts(QList<MemoAttachmentDraft> drafts)
{
    discarded.append(drafts);
    co_return;
}

MemoAttachmentDraft stagedPhoto(const QString& name)
{
    return MemoAttachmentDraft{QStringLiteral("/staging/") + name + QStringLiteral(".jpg"),
                               name + QStringLiteral(".jpg"), QStringLiteral("image/jpeg")};
}

}  // namespace orsel::test
