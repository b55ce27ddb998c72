#include "broker/send_failure.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace quill::relay {
namespace {

TEST(SendFailure, CurlsCodeAndTheSystemsErrorGiveTheCause) {
  const struct {
    CURLcode code;
    long os_errno;
    bool has_network;
    SendFailure cause;
  } cases[] = {
      {CURLE_COULDNT_RESOLVE_HOST, 0, true, SendFailure::name_not_found},
      {CURLE_COULDNT_RESOLVE_HOST, 0, false, SendFailure::no_network},  // offline: the lookup fails first
      {CURLE_COULDNT_RESOLVE_PROXY, 0, false, SendFailure::no_network},
      {CURLE_COULDNT_CONNECT, ENETUNREACH, true, SendFailure::no_network},
      {CURLE_COULDNT_CONNECT, EHOSTUNREACH, true, SendFailure::no_network},
      {CURLE_COULDNT_CONNECT, ECONNREFUSED, true, SendFailure::connection_refused},
      {CURLE_COULDNT_CONNECT, ETIMEDOUT, true, SendFailure::timed_out},
      {CURLE_COULDNT_CONNECT, 0, true, SendFailure::connection_failed},
      {CURLE_COULDNT_CONNECT, 0, false, SendFailure::no_network},
      {CURLE_OPERATION_TIMEDOUT, 0, false, SendFailure::timed_out},
      {CURLE_PEER_FAILED_VERIFICATION, 0, true, SendFailure::certificate_refused},
      {CURLE_SSL_CACERT_BADFILE, 0, true, SendFailure::certificate_refused},
      {CURLE_SSL_CONNECT_ERROR, 0, true, SendFailure::connection_failed},  // a handshake, not a certificate
      {CURLE_RECV_ERROR, ECONNRESET, true, SendFailure::connection_failed},
      {CURLE_GOT_NOTHING, 0, true, SendFailure::connection_failed},
  };
  for (const auto& c : cases)
    EXPECT_EQ(classify_send_failure(c.code, c.os_errno, c.has_network), c.cause)
        << curl_easy_strerror(c.code) << " errno " << c.os_errno << (c.has_network ? " online" : " offline");
}

TEST(SendFailure, TextNamesTheUrlTheCauseAndCurlsDetail) {
  EXPECT_EQ(send_failure_text("https://live.tradelocker.com/backend-api/auth/jwt/token", SendFailure::name_not_found,
                              "Could not resolve host: live.tradelocker.com"),
            "error sending request for url (https://live.tradelocker.com/backend-api/auth/jwt/token): name not found "
            "(Could not resolve host: live.tradelocker.com)");
  EXPECT_EQ(send_failure_text("https://x.tradelocker.com/", SendFailure::timed_out, ""),
            "error sending request for url (https://x.tradelocker.com/): timed out");
  for (SendFailure f : {SendFailure::no_network, SendFailure::name_not_found, SendFailure::certificate_refused,
                        SendFailure::timed_out, SendFailure::connection_refused, SendFailure::connection_failed})
    EXPECT_FALSE(send_failure_words(f).empty());
}

}  // namespace
}  // namespace quill::relay
