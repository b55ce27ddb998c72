import { describe, expect, it } from 'vitest';
import { relayFailureSentence } from './relayFailure';

const URL = 'https://live.tradelocker.com/backend-api/auth/jwt/token';

describe('relayFailureSentence', () => {
  it.each([
    [
      `error sending request for url (${URL}): no network (Could not resolve host: live.tradelocker.com)`,
      'this computer is not connected to a network. Check the Wi-Fi or cable and try again.',
    ],
    [
      `error sending request for url (${URL}): name not found (Could not resolve host: live.tradelocker.com)`,
      'its address could not be looked up. Check that this computer is online and try again.',
    ],
    [
      `error sending request for url (${URL}): certificate refused (SSL certificate problem: self-signed certificate)`,
      "the server's security certificate was refused, so nothing was sent. Check this computer's date and time, or try another network.",
    ],
    [
      `error sending request for url (${URL}): timed out (Operation timed out after 20000 milliseconds)`,
      'it did not answer in time. Try again in a moment.',
    ],
    [`error sending request for url (${URL}): timed out`, 'it did not answer in time. Try again in a moment.'],
    [
      'error sending request for url (https://live.tradelocker.com:1/a(b)?q=1): connection refused (Failed to connect)',
      'the server turned the connection away. Try again in a moment.',
    ],
    // A URL alone (an older host) or a cause this page does not know: the general sentence.
    [
      `error sending request for url (${URL})`,
      'the connection failed. Check that this computer is online and try again.',
    ],
    [
      `error sending request for url (${URL}): something new (x)`,
      'the connection failed. Check that this computer is online and try again.',
    ],
    [`error following redirect for url (${URL})`, 'the server kept redirecting the request. Try again later.'],
    ['error decoding response body', 'its answer broke off before it was complete. Try again.'],
  ])('says %s in plain words', (relayText, sentence) => {
    expect(relayFailureSentence(relayText)).toBe(sentence);
  });

  it.each(['host not allowed: live.elsewhere.example', 'The desktop host is not available', 'builder error'])(
    'keeps %s as it is',
    (text) => {
      expect(relayFailureSentence(text)).toBe(text);
    },
  );
});
