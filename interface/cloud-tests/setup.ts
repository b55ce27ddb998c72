// Node 20 has no WebSocket; the cloud client only needs the constructor to exist
// (the journal never opens a realtime channel).
if (typeof (globalThis as { WebSocket?: unknown }).WebSocket === 'undefined') {
  (globalThis as { WebSocket?: unknown }).WebSocket = class {
    constructor() {
      throw new Error('realtime is not used');
    }
  };
}
