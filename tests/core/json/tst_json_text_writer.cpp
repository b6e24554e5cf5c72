/*
 * Compares the text from appendJsonText byte for byte with the dump of the JSON library, for one
 * value per data row. The rows cover containers, the limits of the number types, escapes and
 * ill-formed UTF-8, where a hand-written writer most easily departs from the library.
 */
#include "core/json/json_text_writer.h"

#include <QTest>

#include <limits>
#include <string>

using namespace orsel;

// Lets QTest carry Json through its data table as a QVariant; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(orsel::Json)

namespace {

// The reference text: -1 gives the compact form, false leaves non-ASCII characters as UTF-8, and
// replace writes U+FFFD for ill-formed bytes where the default would throw.
QByteArray libraryText(const Json& value)
{
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Json withKey(const std::string& key, Json value)
{
    Json object = Json::object();
    object[key] = std::move(value);
    return object;
}

}  // namespace

class TestJsonTextWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Stored columns are compared and re-read as text, so the writer must give the library's bytes.
    void writesTheLibrarysText_data()
    {
        QTest::addColumn<Json>("value");
        Json item = Json::object();
        item["id"] = "item-1";
        item["content"] = "우유 2개 🥛";
        item["author_id"] = "user-1";
        item["created_at"] = "2026-03-07T09:00:00.000Z";
        item["done_at"] = nullptr;
        item["done_by"] = nullptr;
        QTest::newRow("checklist entry") << item;
        QTest::newRow("empty containers") << Json{{"a", Json::array()}, {"b", Json::object()}, {"", ""}};
        // The arrays are named explicitly because the library may read a plain brace list of pairs
        // as an object.
        QTest::newRow("nested arrays") << Json::array({Json::array({1, Json::array()}), Json::object(), nullptr});
        // The least 64-bit value has no positive counterpart in its own type, and the greatest one
        // fits only the unsigned type.
        QTest::newRow("booleans and integers") << Json{{"t", true},
                                                       {"f", false},
                                                       {"zero", 0},
                                                       {"negative", -42},
                                                       {"least", std::numeric_limits<std::int64_t>::min()},
                                                       {"most", std::numeric_limits<std::uint64_t>::max()}};
        // NaN and infinity have no JSON form, and the library writes null for them.
        QTest::newRow("numbers with fractions")
            << Json::array({1024.0, -0.5, 0.1, 1e300, 5e-324, 123456789012345680000.0,
                            std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()});
        QTest::newRow("escapes") << Json(std::string("\"quoted\" back\\slash\b\f\n\r\t/ end"));
        // The zero byte is added as a counted string, since a C string would end at it.
        QTest::newRow("control characters") << Json(std::string("\x01\x1f\x7f", 3) + std::string(1, '\0'));
        QTest::newRow("escapes in a key") << withKey("line\nkey\"", 1);
        // One to four bytes per character, then U+FFFF and U+10FFFF, the last code points of the
        // three-byte and four-byte forms.
        QTest::newRow("every width of UTF-8") << Json("a é 한 😀 \xEF\xBF\xBF \xF4\x8F\xBF\xBF");
        QTest::newRow("lone continuation byte") << Json("a\x80z");
        QTest::newRow("cut sequence at the end") << Json("메모\xED\x95");
        // "z" arrives where a third byte is due; it must be treated as the library treats it.
        QTest::newRow("cut sequence inside") << Json("a\xE2\x82z");
        // Both sequences are longer spellings of "/", which UTF-8 forbids.
        QTest::newRow("overlong form") << Json("\xC0\xAF and \xE0\x80\xAF");
        QTest::newRow("surrogate half") << Json("\xED\xA0\x80");
        // The first sequence would be U+110000, one past the last code point; F5 cannot begin any
        // character.
        QTest::newRow("beyond U+10FFFF") << Json("\xF4\x90\x80\x80 \xF5\x80\x80\x80");
        QTest::newRow("ill-formed key") << withKey("k\xFF", "v\xC3");
    }

    void writesTheLibrarysText()
    {
        QFETCH(Json, value);
        // The text already there must survive, which shows that the writer appends.
        std::string text = "prefix ";
        appendJsonText(text, value);
        QCOMPARE(QByteArray::fromStdString(text), "prefix " + libraryText(value));
    }
};

QTEST_GUILESS_MAIN(TestJsonTextWriter)
#include "tst_json_text_writer.moc"
