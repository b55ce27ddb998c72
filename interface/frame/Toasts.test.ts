import { describe, expect, it } from 'vitest';
import { pathParts } from './Toasts';

describe('pathParts', () => {
  it.each([
    ['Personal settings saved', [['Personal settings saved', false]]],
    [
      'Backup saved to /home/u/My Downloads/quillary-backup (1).json: 1 trade, 1 account',
      [
        ['Backup saved to ', false],
        ['/home/u/My Downloads/quillary-backup (1).json', true],
        [': 1 trade, 1 account', false],
      ],
    ],
    [
      'Exported 2 trades to /d/t.csv',
      [
        ['Exported 2 trades to ', false],
        ['/d/t.csv', true],
      ],
    ],
    [
      '/srv/x, /srv/y',
      [
        ['/srv/x', true],
        [', ', false],
        ['/srv/y', true],
      ],
    ],
    ['3/4 done', [['3/4 done', false]]],
  ])('%j', (text, parts) => {
    expect(pathParts(text).map((p) => [p.text, p.path])).toEqual(parts);
    expect(
      pathParts(text)
        .map((p) => p.text)
        .join(''),
    ).toBe(text);
  });
});
