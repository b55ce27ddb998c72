// The relay's failure texts are written for the log: they name the URL and the
// transport's own account of what went wrong. A trader is shown a sentence
// instead, and the relay's text stays with the error for whoever reads the console.

const SENTENCES: Record<string, string> = {
  'no network': 'this computer is not connected to a network. Check the Wi-Fi or cable and try again.',
  'name not found': 'its address could not be looked up. Check that this computer is online and try again.',
  'certificate refused':
    "the server's security certificate was refused, so nothing was sent. Check this computer's date and time, or try another network.",
  'timed out': 'it did not answer in time. Try again in a moment.',
  'connection refused': 'the server turned the connection away. Try again in a moment.',
  'connection failed': 'the connection failed. Check that this computer is online and try again.',
};

const CAUSES = Object.keys(SENTENCES).join('|');
// "error sending request for url (<url>): <cause> (<the transport's detail>)"; an older host sent the URL alone.
const SEND_FAILURE = new RegExp(
  `^error sending request for url \\([\\s\\S]*?\\)(?:: (${CAUSES})(?: \\([\\s\\S]*\\))?)?$`,
);
const REDIRECT_FAILURE = /^error following redirect for url \(/;
const BODY_FAILURE = 'error decoding response body';

/**
 * The sentence shown for a failure of the relay, after "Could not reach TradeLocker: ".
 * Texts that are not about the transport (a host the relay refuses, a missing desktop
 * host) are shown as they are.
 */
export function relayFailureSentence(failure: string): string {
  const send = SEND_FAILURE.exec(failure);
  if (send) return SENTENCES[send[1] ?? 'connection failed'];
  if (REDIRECT_FAILURE.test(failure)) return 'the server kept redirecting the request. Try again later.';
  if (failure === BODY_FAILURE) return 'its answer broke off before it was complete. Try again.';
  return failure;
}
