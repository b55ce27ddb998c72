// Why a request never got its answer, in the few words the interface turns into
// a sentence for the trader; curl's own wording follows in brackets for the log.
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace quill::relay {

enum class SendFailure {
  no_network,           // no route out of this computer
  name_not_found,       // the host name did not resolve
  certificate_refused,  // the server's certificate did not pass the check
  timed_out,            // the deadline passed before the answer's head
  connection_refused,   // the server's machine turned the connection away
  connection_failed,    // anything else: a broken exchange, a failed handshake
};

// `os_errno` is the system's error of the last connect (curl's CURLINFO_OS_ERRNO,
// 0 when none); `has_network` tells whether any interface besides loopback is up.
SendFailure classify_send_failure(CURLcode code, long os_errno, bool has_network);

std::string_view send_failure_words(SendFailure failure);

// "error sending request for url (<url>): <words>", then " (<detail>)" when curl said more.
std::string send_failure_text(std::string_view shown_url, SendFailure failure, std::string_view detail);

// An interface other than loopback is up, running and has an address.
bool machine_has_network();

}  // namespace quill::relay
