#include "broker/send_failure.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cerrno>

namespace quill::relay {

SendFailure classify_send_failure(CURLcode code, long os_errno, bool has_network) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return SendFailure::timed_out;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return SendFailure::certificate_refused;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      // Offline, the lookup is what fails first; say so rather than blame the name.
      return has_network ? SendFailure::name_not_found : SendFailure::no_network;
    case CURLE_COULDNT_CONNECT:
      if (os_errno == ENETUNREACH || os_errno == ENETDOWN || os_errno == EHOSTUNREACH) return SendFailure::no_network;
      if (os_errno == ECONNREFUSED) return SendFailure::connection_refused;
      if (os_errno == ETIMEDOUT) return SendFailure::timed_out;
      return has_network ? SendFailure::connection_failed : SendFailure::no_network;
    default:
      return SendFailure::connection_failed;
  }
}

std::string_view send_failure_words(SendFailure failure) {
  switch (failure) {
    case SendFailure::no_network:
      return "no network";
    case SendFailure::name_not_found:
      return "name not found";
    case SendFailure::certificate_refused:
      return "certificate refused";
    case SendFailure::timed_out:
      return "timed out";
    case SendFailure::connection_refused:
      return "connection refused";
    case SendFailure::connection_failed:
      break;
  }
  return "connection failed";
}

std::string send_failure_text(std::string_view shown_url, SendFailure failure, std::string_view detail) {
  std::string text = "error sending request for url (";
  text.append(shown_url).append("): ").append(send_failure_words(failure));
  if (!detail.empty()) text.append(" (").append(detail).append(")");
  return text;
}

bool machine_has_network() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return true;  // cannot tell: do not claim the machine is offline
  bool found = false;
  for (const ifaddrs* i = list; i && !found; i = i->ifa_next) {
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
    const bool up = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING);
    const int family = i->ifa_addr->sa_family;
    found = up && (family == AF_INET || family == AF_INET6);
  }
  freeifaddrs(list);
  return found;
}

}  // namespace quill::relay
