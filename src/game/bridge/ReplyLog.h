// The platform log lines that the online services write for every HTTP reply:
//   "<tag> completed" (only for a tagged request), "response code: <status>", and on failure
//   "response failed" and "error buffer: <client's error text>".
#pragma once

#include "engine/platform/HttpClient.h"

// Writes the lines under the log tag `logTag`; returns whether the request succeeded.
bool logHttpReply(const char* logTag, const engine::HttpResponse& response);
