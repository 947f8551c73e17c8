#include "firmware/interpreter/kept_literals.h"

#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/literals.h"
#include "firmware/interpreter/program/position_cache.h"


namespace fw {
namespace {

struct KeptLiteral {
    const uint8_t* string; // in `store`
    Text end;
};

constexpr int kStoreSize = 2048;

// The copies, one behind the other; the store is emptied when the program has changed, not before, so that a string
// that an expression holds stays put while another literal takes its entry.
struct LiteralStore {
    uint32_t generation;
    int used;
    uint8_t bytes[kStoreSize];
};

constinit PositionCache<KeptLiteral, 64, 2> kept_literals;
constinit LiteralStore store{};

[[gnu::noinline]] Value ReadLiteralToKeep(Text& p)
{
    const Text start = p;
    if (!InKeptText(start)) // such as a line typed at the prompt
        return ReadStringLiteral(p);
    const Text first = p + 1;
    Text end = first;
    while (*end != '"' && *end != 0)
        ++end;
    const std::string_view characters = TextView(first, end);
    // Under OPTION ESCAPE, which a program may turn on and off, a backslash reads otherwise.
    if (characters.find('\\') != std::string_view::npos)
        return ReadStringLiteral(p);
    if (store.generation != g_ProgramGeneration) {
        store.generation = g_ProgramGeneration;
        store.used = 0;
    }
    if (characters.size() + 1 > static_cast<size_t>(kStoreSize - store.used))
        return ReadStringLiteral(p);

    uint8_t* const copy = StoreString(store.bytes + store.used, characters);
    store.used += static_cast<int>(characters.size()) + 1;
    p = *end ? end + 1 : end;
    kept_literals.Keep(start, {copy, p});
    return Value::String(copy);
}

} // namespace

Value ReadKeptLiteral(Text& p)
{
    if (const KeptLiteral* kept = kept_literals.Find(p)) {
        p = kept->end;
        return Value::String(kept->string);
    }
    return ReadLiteralToKeep(p);
}

} // namespace fw
