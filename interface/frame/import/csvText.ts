// The text of a file offered to the import: decoded by its byte-order mark, and refused when
// its first bytes show it is no text at all (an image or a spreadsheet renamed .csv), which
// would otherwise read as a column of garbled characters.

/** How far the binary check looks: a text export holds no NUL byte this early. */
const CHECKED_BYTES = 8192;

export const NOT_CSV_TEXT = 'This file is not a CSV text file.';

function encodingByMark(bytes: Uint8Array): 'utf-16le' | 'utf-16be' | null {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return 'utf-16le';
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return 'utf-16be';
  return null;
}

/**
 * The file's text: UTF-16 (little or big end first) when it starts with that byte-order mark,
 * else UTF-8 (its own mark dropped, bytes that are no UTF-8 shown as U+FFFD). Null when a NUL
 * byte comes early in a file without a UTF-16 mark: that file is binary.
 */
export function csvText(bytes: Uint8Array): string | null {
  const utf16 = encodingByMark(bytes);
  if (utf16) return new TextDecoder(utf16).decode(bytes);
  if (bytes.subarray(0, CHECKED_BYTES).includes(0)) return null;
  return new TextDecoder('utf-8').decode(bytes);
}
