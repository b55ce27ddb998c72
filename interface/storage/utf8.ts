/**
 * How many bytes `text` (or its characters from `from` up to `to`) takes as UTF-8,
 * a lone surrogate counting as the three of U+FFFD, as a text encoder writes it.
 */
export function utf8Length(text: string, from = 0, to = text.length): number {
  let length = 0;
  for (let i = from; i < to; i += 1) {
    const unit = text.charCodeAt(i);
    if (unit < 0x80) length += 1;
    else if (unit < 0x800) length += 2;
    else if (unit >= 0xd800 && unit < 0xdc00 && i + 1 < to) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next < 0xe000) {
        length += 4;
        i += 1;
      } else length += 3;
    } else length += 3;
  }
  return length;
}
