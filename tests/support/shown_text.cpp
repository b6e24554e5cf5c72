/*
 * Loads the text into a QTextDocument, as HTML or as plain text by its format, and reads back the
 * plain text without markup.
 */
#include "shown_text.h"

#include <QLabel>
#include <QTextDocument>

namespace orsel::test {

QString shownText(const QString& text, Qt::TextFormat format)
{
    QTextDocument document;
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text)))
        document.setHtml(text);
    else
        document.setPlainText(text);
    return document.toPlainText();
}

QString shownText(const QLabel* label)
{
    return shownText(label->text(), label->textFormat());
}

}  // namespace orsel::test
