import { defineConfig } from 'vitest/config';
import path from 'node:path';

// Cloud back-end tests: they need Postgres (scripts/with-postgres.sh) and run the
// real cloud client against the loopback service in cloud-tests/service.
export default defineConfig({
  resolve: { alias: { '@': path.resolve(__dirname) } },
  test: {
    include: ['cloud-tests/**/*.cloud.ts'],
    environment: 'node',
    setupFiles: ['cloud-tests/setup.ts'],
    fileParallelism: false,
    testTimeout: 30000,
    hookTimeout: 30000,
  },
});
