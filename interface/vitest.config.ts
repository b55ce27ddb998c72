import { defineConfig } from 'vitest/config';
import path from 'node:path';

export default defineConfig({
  resolve: { alias: { '@': path.resolve(__dirname) } },
  // tsconfig keeps JSX for Next; tests compile it with React's automatic runtime.
  esbuild: { jsx: 'automatic' },
  test: {
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['node_modules/**', 'out/**', '.next/**', 'e2e/**'],
    environment: 'node',
    // CTest runs this suite beside the browser and desktop suites: leave room for a loaded machine.
    testTimeout: 20_000,
  },
});
