/*
 * Sends the component's set text or a given line to the log at info level, with both writers
 * registered by name so that scenes can call them.
 */
#include "engine/ui/LogText.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

void LogText::Write() { Log::Info(text); }

void LogText::WriteLine(std::string line) { Log::Info(line); }

void LogText::OnStart() {
    if (atStart) Write();
}

void RegisterLogText() {
    TypeRegistry::Instance()
        .AddComponent<LogText, Behaviour>("LogText")
        .Field("text", &LogText::text)
        .Field("atStart", &LogText::atStart)
        .Method("Write", &LogText::Write)
        .Method("WriteLine", &LogText::WriteLine);
}

} // namespace engine
