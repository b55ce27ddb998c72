import { defineConfig } from 'vitest/config';
import path from 'node:path';

// Interface code run against the real desktop program (under Xvfb, through
// WebKitWebDriver): slow, and only with a built program, so apart from the unit run.
export default defineConfig({
  resolve: { alias: { '@': path.resolve(__dirname) } },
  test: {
    include: ['**/e2e/**/*.desktop.ts'],
    exclude: ['node_modules/**', 'out/**', '.next/**'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 120000,
    hookTimeout: 120000,
  },
});
