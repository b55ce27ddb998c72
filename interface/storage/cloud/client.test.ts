import { afterEach, describe, expect, it, vi } from 'vitest';
import { UserError } from '../errors';
import {
  buildCloudSettings,
  CLOUD_NOT_CONFIGURED,
  configureCloud,
  createCloudClient,
  getCloudClient,
  isCloudConfigured,
} from './client';

afterEach(() => {
  vi.unstubAllEnvs();
  vi.unstubAllGlobals();
  configureCloud({ url: '', key: '' });
});

describe('cloud client settings', () => {
  it('come from the build settings, empty when none are set', () => {
    vi.stubEnv('NEXT_PUBLIC_QUILLARY_CLOUD_URL', '');
    vi.stubEnv('NEXT_PUBLIC_QUILLARY_CLOUD_KEY', '');
    expect(buildCloudSettings()).toEqual({ url: '', key: '' });
    vi.stubEnv('NEXT_PUBLIC_QUILLARY_CLOUD_URL', ' https://abcdefghijklmnop.example.co ');
    vi.stubEnv('NEXT_PUBLIC_QUILLARY_CLOUD_KEY', 'sb_publishable_x');
    expect(buildCloudSettings()).toEqual({ url: 'https://abcdefghijklmnop.example.co', key: 'sb_publishable_x' });
  });

  it.each([
    [{ url: '', key: '' }],
    [{ url: 'https://abcdefghijklmnop.example.co', key: '' }],
    [{ url: '', key: 'sb_publishable_x' }],
  ])('without an address and a key (%j) the client fails at once with a plain text', (settings) => {
    configureCloud(settings);
    expect(isCloudConfigured()).toBe(false);
    expect(() => getCloudClient()).toThrow(new UserError(CLOUD_NOT_CONFIGURED));
  });

  it('an unusable address is reported as such', () => {
    expect(() => createCloudClient({ url: 'not an address', key: 'k' })).toThrow(UserError);
  });

  it('one client serves every caller until the settings change', () => {
    // The client wants a WebSocket class to exist; the journal never opens one.
    vi.stubGlobal('WebSocket', globalThis.WebSocket ?? class {});
    configureCloud({ url: 'http://127.0.0.1:9', key: 'k' }, { persistSession: false });
    const first = getCloudClient();
    expect(getCloudClient()).toBe(first);
    configureCloud({ url: 'http://127.0.0.1:9', key: 'k' }, { persistSession: false });
    expect(getCloudClient()).not.toBe(first);
  });
});
