#include "features/memos/application/memo_attachment_cache.h"
#include "features/memos/presentation/memo_attachment_cache_scope.h"
#include "features/memos/presentation/memo_attachment_image.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace orsel;

namespace {

// A photo cache that owns no file and records for which memo each lookup was made.
class FakeCache final : public MemoAttachmentCache {
public:
    QCoro::Task<std::optional<QString>> resolve(MemoAttachment attachment, MemoStoragePathOwner owner) override
    {
        resolvedFor << owner.spaceId + u'/' + owner.memoId;
        co_return localFileOf(attachment);
    }
    std::optional<QString> findSync(const MemoAttachment&, const MemoStoragePathOwner& owner) override
    {
        foundFor << owner.spaceId + u'/' + owner.memoId;
        return std::nullopt;
    }
    std::optional<QString> localFileOf(const MemoAttachment&) const override { return std::nullopt; }

    QStringList foundFor;
    QStringList resolvedFor;
};

}  // namespace

class TestMemoAttachmentImage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsNoLocalFileThatTheCacheDoesNotOwn()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("사진.png"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(path));
        FakeCache cache;
        QWidget root;
        MemoAttachmentCacheScope::install(&root, &cache, QStringLiteral("공간-1"));
        const MemoAttachment attachment{QStringLiteral("p"),
                                        QStringLiteral("사진.png"),
                                        QStringLiteral("image/png"),
                                        QStringLiteral("공간-2/메모-2/p.png"),
                                        path,
                                        std::nullopt};
        auto* image = new MemoAttachmentImage(attachment, QStringLiteral("메모-1"), {}, &root);
        root.show();

        // The cache is asked for the memo that shows the photo, never for the one its path names.
        const QStringList asking(QStringLiteral("공간-1/메모-1"));
        QTRY_COMPARE(cache.resolvedFor, asking);
        QCOMPARE(cache.foundFor, asking);
        QVERIFY(!image->hasImage());
        QVERIFY(image->shownSource().isEmpty());
    }
};

QTEST_MAIN(TestMemoAttachmentImage)
#include "tst_memo_attachment_image.moc"
