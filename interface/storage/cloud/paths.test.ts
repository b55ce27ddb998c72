import { describe, expect, it } from 'vitest';
import { libraryPath, parseImageRef, randomTail, screenshotPath, uploadContentType } from './paths';

const fixed = (x: number) => () => x;
const USER = '6f1c2a9e-0000-4000-8000-000000000001';

describe('upload paths', () => {
  it.each([
    ['shot.PNG', 'image/png', 0.123456789, `${USER}/trade-1/1700000000000-4fzzzx.png`],
    ['screen', 'image/jpeg', 0.5, `${USER}/trade-1/1700000000000-i.jpeg`],
    ['', '', 0.25, `${USER}/trade-1/1700000000000-9.png`],
  ])('screenshot %j (%s) with random %s', (name, type, r, path) => {
    expect(screenshotPath(USER, 'trade-1', { name, type }, 1_700_000_000_000, fixed(r))).toBe(path);
  });

  it('library images go under the user id alone', () => {
    expect(libraryPath(USER, { name: 'chart.webp', type: 'image/webp' }, 42, fixed(0.5))).toBe(`${USER}/42-i.webp`);
  });

  it('the random part is at most six base-36 characters', () => {
    for (const r of [0.999999999, 0.000001, 0.1 + 0.2, 0.7]) {
      expect(randomTail(fixed(r))).toMatch(/^[0-9a-z]{1,6}$/);
    }
  });

  it.each([
    ['', 'image/png'],
    ['image/webp', 'image/webp'],
  ])('content type of a file typed %j is %s', (type, sent) => {
    expect(uploadContentType({ type })).toBe(sent);
  });
});

describe('parseImageRef', () => {
  it.each([
    [`sb://library/${USER}/1-a.png`, { bucket: 'library', path: `${USER}/1-a.png` }],
    ['sb://screenshots/u/t/x.jpg', { bucket: 'screenshots', path: 'u/t/x.jpg' }],
    ['https://example.com/a.png', null],
    ['sb://library/', null],
    ['sb:/library/x.png', null],
  ])('%s', (ref, parsed) => {
    expect(parseImageRef(ref)).toEqual(parsed);
  });
});
