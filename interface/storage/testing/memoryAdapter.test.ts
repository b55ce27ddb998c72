import { describe, expect, it } from 'vitest';
import { makeMemoryAdapter } from './memoryAdapter';
import { imageMimeType } from '../mime';
import { emptyJournal, imageFile } from './storeFixture';

describe('makeMemoryAdapter', () => {
  it('creates the starter journal once on first load and hands out copies', async () => {
    const adapter = makeMemoryAdapter();
    expect(adapter.stored()).toBeNull();
    const first = await adapter.load();
    first.accounts.push({} as never);
    const second = await adapter.load();
    expect(second.accounts).toEqual([]);
    expect(second.instruments.map((i) => i.id)).toEqual(first.instruments.map((i) => i.id));
  });

  it('keeps what it is given and hands out copies of it', async () => {
    const adapter = makeMemoryAdapter({ journal: emptyJournal() });
    await adapter.persist({ ...emptyJournal(), setupsNote: 1 } as never);
    const copy = adapter.stored()!;
    copy.instruments[0].symbol = 'CHANGED';
    expect(adapter.stored()).toMatchObject({
      setupsNote: 1,
      instruments: [{ symbol: 'XAUUSD' }, { symbol: 'EURUSD' }],
    });
    expect((await adapter.load()).instruments[0].symbol).toBe('XAUUSD');
    expect(adapter.persistCount).toBe(1);
  });

  it('keeps image bytes and gives a displayable address, or null when none is stored', async () => {
    const adapter = makeMemoryAdapter();
    await adapter.images.put('library/a.svg', imageFile('a.svg', 'image/svg+xml', [60, 115]));
    expect(await adapter.images.url('library/a.svg')).toBe('data:image/svg+xml;base64,PHM=');
    await adapter.images.remove('library/a.svg');
    expect(await adapter.images.url('library/a.svg')).toBeNull();
  });

  it.each([
    ['x/y.PNG', 'image/png'],
    ['x/y.jpg', 'image/jpeg'],
    ['x/y.tiff', 'application/octet-stream'],
    ['x/noext', 'application/octet-stream'],
  ])('types %s as %s', (path, type) => {
    expect(imageMimeType(path)).toBe(type);
  });
});
