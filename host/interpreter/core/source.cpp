#include "host/interpreter/core/source.h"

#include "host/interpreter/core/expressions/references.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/statements/statement.h"

#include <unordered_map>
#include <utility>

namespace host {
namespace {

// The characters, with an allowance for each source, that one generation of interned texts may hold.
constexpr size_t kGenerationSize = 1 << 20;
constexpr size_t kSourceAllowance = 256;

// Each key is a view of its own source's text.
using SourceMap = std::unordered_map<std::u16string_view, std::shared_ptr<Source>>;

// A text is dropped when a whole generation has passed without its use.
SourceMap g_recent;
SourceMap g_older;
size_t g_recent_size = 0;

std::vector<std::shared_ptr<Source>> g_retired;

size_t g_live_sources = 0;

} // namespace

Source::Source(std::u16string_view statement_text) : text(statement_text)
{
    ++g_live_sources;
}

Source::~Source()
{
    --g_live_sources;
}

size_t LiveSourceCount()
{
    return g_live_sources;
}

std::shared_ptr<Source> InternSource(std::u16string_view text)
{
    if (const auto found = g_recent.find(text); found != g_recent.end())
        return found->second;

    const auto old = g_older.find(text);
    auto source = old != g_older.end() ? old->second : std::make_shared<Source>(text);
    if (g_recent_size > kGenerationSize) {
        g_older = std::exchange(g_recent, {});
        g_recent_size = 0;
    }
    g_recent_size += source->text.size() + kSourceAllowance;
    g_recent.emplace(source->text, source);
    return source;
}

void ForgetCompiledStatements()
{
    ++g_ProgramVersion;
    g_recent.clear();
    g_older.clear();
    g_recent_size = 0;
    for (ProgramLine& line : g_ProgramLines) {
        line.statement = nullptr;
        if (line.source)
            g_retired.push_back(std::move(line.source));
    }
    if (!IsStatementExecuting())
        ReleaseRetiredSources();
}

void ReleaseRetiredSources()
{
    g_retired.clear();
}

} // namespace host
