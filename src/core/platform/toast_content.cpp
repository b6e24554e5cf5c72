/*
 * Writes a toast as XML and reads it back. toastXml passes its launch argument and both texts
 * through xmlSafeText, then writes title and body as two text elements told apart only by order,
 * which readToastXml relies on.
 */
#include "core/platform/toast_content.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace orsel {

namespace {

bool isXmlCharacter(char16_t unit)
{
    // Judges one UTF-16 unit. Surrogates fall in the gap between the ranges and are refused, so
    // xmlSafeText has to accept valid pairs before asking here.
    return unit == u'\t' || unit == u'\n' || unit == u'\r' || (unit >= 0x20 && unit <= 0xd7ff) ||
           (unit >= 0xe000 && unit <= 0xfffd);
}

// A parser reads a carriage return in text as a line feed; written as a reference it stays.
void writeTextElement(QXmlStreamWriter& writer, const QString& text)
{
    writer.writeStartElement(QStringLiteral("text"));
    // "a\rb" splits into "a" and "b" and is written as a&#13;b. An empty text still gives one
    // empty piece, so the element is written all the same.
    const QStringList lines = xmlSafeText(text).split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            writer.writeEntityReference(QStringLiteral("#13"));
        writer.writeCharacters(lines.at(i));
    }
    writer.writeEndElement();
}

}  // namespace

QString xmlSafeText(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        // Both halves are copied together and ++i steps over the second. A half without its
        // partner falls through to the check below and is dropped.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            safe.append(unit);
            safe.append(text.at(++i));
        } else if (isXmlCharacter(unit.unicode())) {
            safe.append(unit);
        }
    }
    return safe;
}

QString toastXml(const ToastContent& content)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("toast"));
    writer.writeAttribute(QStringLiteral("launch"), xmlSafeText(content.launchArgument));
    writer.writeAttribute(QStringLiteral("duration"), QStringLiteral("short"));
    writer.writeStartElement(QStringLiteral("visual"));
    writer.writeStartElement(QStringLiteral("binding"));
    writer.writeAttribute(QStringLiteral("template"), QStringLiteral("ToastGeneric"));
    // Title first, then body: the reader assigns them by position.
    writeTextElement(writer, content.title);
    writeTextElement(writer, content.body);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    return xml;
}

std::optional<ToastContent> readToastXml(const QString& xml)
{
    QXmlStreamReader reader(xml);
    ToastContent content;
    bool sawToast = false;
    int texts = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = reader.name();
        if (name == QLatin1String("toast")) {
            sawToast = true;
            content.launchArgument = reader.attributes().value(QLatin1String("launch")).toString();
        } else if (name == QLatin1String("text")) {
            // A child element inside the text raises a reader error, which ends the loop and leads
            // to none below.
            const QString text = reader.readElementText();
            if (texts == 0)
                content.title = text;
            else if (texts == 1)
                content.body = text;
            ++texts;
        }
    }
    // Cut-off XML sets the reader's error, and one or three texts fail the count. Nesting,
    // template and duration are not compared.
    if (reader.hasError() || !sawToast || texts != 2)
        return std::nullopt;
    return content;
}

}  // namespace orsel
