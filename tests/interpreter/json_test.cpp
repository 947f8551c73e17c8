// Walking a JSON text without a document: where values end, how strings decode, and where a path leads.

#include "host/interpreter/functions/json.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Json, AValueEndsAfterItsOwnClosingCharacter)
{
    const struct {
        std::u16string_view json;
        size_t start;
        size_t end;
    } kValues[] = {
        {u"{\"a\": 1}", 0, 8},
        {u"[1, \"]\", 2] tail", 0, 11}, // a bracket inside a string does not count
        {u"\"a\\\"b\" ,", 0, 6},
        {u"123,4", 0, 3},
        {u"  123", 0, 5},
        {u"{\"open\": [1, 2", 0, 14}, // unterminated: the end of the text
        {u"\"never closed", 0, 13},
        {u"[1}", 0, 3}, // either bracket closes either
    };
    for (const auto& value : kValues)
        EXPECT_EQ(JsonSkipValue(value.json, value.start), value.end) << std::string(value.json.begin(), value.json.end());
}

TEST(Json, StringsDecodeTheirEscapes)
{
    EXPECT_EQ(JsonReadString(u"\"a\\\"b\"", 0), u"a\"b");
    EXPECT_EQ(JsonReadString(u"\"\\u0041\\n\\t\\/\\\\\"", 0), u"A\n\t/\\");
    EXPECT_EQ(JsonReadString(u"\"\\u41x\"", 0), u"Ax"); // fewer digits give a smaller code
    EXPECT_EQ(JsonReadString(u"\"cut", 0), u"cut");
}

TEST(Json, APathLeadsToOneValueOrToNothing)
{
    const std::u16string_view json = u"{\"a\": {\"b\": [10, 20, 30]}, \"s\": \"x]\\\"y\", \"t\": true, \"e\": [], "
                                     u"\"o\": {\"k\" 1}}";
    const struct {
        std::u16string_view path;
        std::u16string_view value;
    } kPaths[] = {
        {u"a.b[1]", u"20"}, {u"a.b[3]", u""},  {u"a.b", u"[10, 20, 30]"}, {u"A.b", u""}, {u"s", u"x]\"y"},
        {u"t", u"true"},    {u"e[0]", u""},    {u"a.b[1", u""},           {u".a..b[2]", u"30"},
        {u"o.k", u""},      {u"t.x", u""},
    };
    for (const auto& path : kPaths)
        EXPECT_EQ(JsonPathValue(json, path.path), path.value) << std::string(path.path.begin(), path.path.end());
    EXPECT_EQ(JsonPathValue(u"  {\"x\": 1} garbage", u""), u"{\"x\": 1}");
    EXPECT_EQ(JsonPathValue(u"{\"long\": \"" + std::u16string(300, u'z') + u"\"}", u"long").size(), 255u);
}

} // namespace
} // namespace host
