/*
 * Writes one HTTP reply to the log and hands its success flag back, so that a caller can log the
 * reply and branch on the outcome in a single call.
 */
#include "game/bridge/ReplyLog.h"

#include "engine/platform/Log.h"

bool logHttpReply(const char* logTag, const engine::HttpResponse& response) {
    using engine::LogLevel;
    if (!response.tag.empty())
        engine::logf(LogLevel::Info, logTag, "%s completed", response.tag.c_str());
    engine::logf(LogLevel::Info, logTag, "response code: %ld", response.responseCode);
    if (!response.succeeded) {
        engine::log(LogLevel::Warn, logTag, "response failed");
        engine::logf(LogLevel::Warn, logTag, "error buffer: %s", response.errorText.c_str());
        return false;
    }
    return true;
}
