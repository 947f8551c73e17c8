#include "firmware/network/json.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/variables.h"

namespace fw {
namespace {

constexpr size_t kArenaBlock = 4096;
constexpr size_t kMaxIndexDigits = 7;
constexpr size_t kMaxNameLength = 63;

// The parser allocates from a chain of heap blocks, each of which begins with the address of the one before, and
// everything goes back at once when the value has been taken. Nothing is ever freed piece by piece.
constinit uint8_t* json_arena_head = nullptr;
constinit uint8_t* json_arena_cur = nullptr;
constinit uint8_t* json_arena_end = nullptr;

void* json_malloc_hook(size_t size)
{
    size = (size + 7) & ~size_t{7};
    if (json_arena_cur && static_cast<size_t>(json_arena_end - json_arena_cur) >= size) {
        void* bytes = json_arena_cur;
        json_arena_cur += size;
        return bytes;
    }
    const size_t block_size = std::max(kArenaBlock, size + 8);
    auto* block = static_cast<uint8_t*>(GetMemoryNull(static_cast<int64_t>(block_size)));
    if (!block)
        return nullptr;
    std::memcpy(block, &json_arena_head, sizeof json_arena_head);
    json_arena_head = block;
    json_arena_cur = block + 8 + size;
    json_arena_end = block + block_size;
    return block + 8;
}

void json_free_hook(void*) {}

void FreeArena()
{
    while (json_arena_head) {
        uint8_t* previous;
        std::memcpy(&previous, json_arena_head, sizeof previous);
        FreeMemory(json_arena_head);
        json_arena_head = previous;
    }
    json_arena_cur = json_arena_end = nullptr;
}

[[noreturn]] void Fail(const char* message)
{
    FreeArena();
    error(message);
}

// The hooks are the parser library's, shared with the whole process, so they are ours only for the parse itself.
cJSON* Parse(const char* document)
{
    cJSON_Hooks hooks = {json_malloc_hook, json_free_hook};
    cJSON_InitHooks(&hooks);
    cJSON* root = cJSON_Parse(document);
    cJSON_InitHooks(nullptr);
    return root;
}

// One step of the path: "[n]", or a name with an optional dot before it. Null when it finds nothing.
cJSON* Step(cJSON* item, std::string_view& path)
{
    if (path.front() == '[') {
        const size_t close = path.find(']');
        if (close == std::string_view::npos || close == 1 || close - 1 > kMaxIndexDigits)
            Fail("Invalid JSON path");
        char digits[kMaxIndexDigits + 1] = {};
        path.substr(1, close - 1).copy(digits, close - 1);
        path.remove_prefix(close + 1);
        return cJSON_GetArrayItem(item, std::atoi(digits));
    }
    if (path.front() == '.')
        path.remove_prefix(1);
    const size_t end = std::min(path.find('.'), path.find('['));
    const std::string_view name = path.substr(0, end);
    if (name.size() > kMaxNameLength)
        Fail("Invalid JSON path");
    char key[kMaxNameLength + 1] = {};
    name.copy(key, name.size());
    path.remove_prefix(name.size());
    // Only the last name may differ in case.
    return path.empty() ? cJSON_GetObjectItem(item, key) : cJSON_GetObjectItemCaseSensitive(item, key);
}

std::string_view ValueText(const cJSON* item, char* buffer)
{
    if (cJSON_IsNumber(item)) {
        const double number = item->valuedouble;
        if (number == std::trunc(number) && std::fabs(number) < 0x1p63)
            return IntToStr(buffer, static_cast<int64_t>(number));
        return FloatToStr(buffer, number);
    }
    if (cJSON_IsBool(item))
        return cJSON_IsTrue(item) ? "true" : "false";
    if (cJSON_IsString(item)) {
        const std::string_view text = item->valuestring;
        if (text.size() > kMaxStringLength)
            Fail("String too long");
        return text;
    }
    return {}; // an array or null
}

// Unloading the library while a parse was cut short must not leave the parser calling into code that is gone.
[[gnu::destructor]] void RestoreParserAllocator()
{
    cJSON_InitHooks(nullptr);
}

} // namespace

void JsonArenaForget()
{
    json_arena_head = json_arena_cur = json_arena_end = nullptr;
    cJSON_InitHooks(nullptr);
}

// JSON$(document%(), path$)
void fun_json()
{
    const Arguments args(ep, 8);
    if (args.items() != 3)
        StandardError(Err::ArgumentCount);
    const Variable array = FindVariable(args[0], kMustExist | kWholeArray);
    if (array.is_member)
        StandardError(Err::MemberArray);
    if (!array.IsInteger() || !array.slot->IsArray() || array.slot->ElementCount() < 1)
        StandardError(Err::FirstMustBeIntegerArray);
    if (array.slot->Rank() != 1)
        StandardError(Err::InvalidVariable);
    const auto* elements = reinterpret_cast<const int64_t*>(array.slot->value.p);
    const int64_t capacity = (array.slot->ElementCount() - 1) * int64_t{8};
    const int64_t length = std::clamp<int64_t>(elements[0], 0, capacity);
    auto* document = GetTempArray<char>(length + 1);
    std::memcpy(document, elements + 1, length);
    const std::string_view path = StringView(getstring(args[1]));

    FreeArena();
    cJSON* item = Parse(document);
    if (!item)
        Fail("Invalid JSON data");
    for (std::string_view rest = path; item && !rest.empty();)
        item = Step(item, rest);
    if (!item || cJSON_IsObject(item))
        Fail("Not an item");
    char number[kNumberTextSize];
    const uint8_t* result = TempString(ValueText(item, number));
    FreeArena();
    ReturnTempString(result);
}

} // namespace fw
