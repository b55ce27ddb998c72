// Lint rules for the interface: TypeScript's recommended set, React's hooks rules
// (stale closures and effects without their dependencies are real faults here), Next's rules,
// and the folders' layering as import rules.
import js from '@eslint/js';
import globals from 'globals';
import nextPlugin from '@next/eslint-plugin-next';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

// The page folders under views/. A page imports no other page's files: what two pages draw lives
// in views/shared, which imports no page.
const PAGES = ['analytics', 'calendar', 'chart', 'dashboard', 'library', 'login', 'settings', 'trades'];

/** Imports of these page folders, by alias or by a relative path out of the importing folder. */
function pageImports(pages) {
  return {
    regex: `^(?:@/views/|(?:\\.\\./)+(?:views/)?)(?:${pages.join('|')})(?:/|$)`,
    message: 'A page imports no other page; move what both need to views/shared.',
  };
}

const FRAME_SHOWS_NO_PAGE = {
  regex: '^(@/|(\\.\\./)+)views(/|$)',
  message: 'The frame imports nothing from the pages.',
};

// One door to the journal: pages and the frame read it through useData() and the read hooks of
// storage/journalReads.ts and change it through useJournalActions() (frame/journalActions.ts),
// the only one to take the back-end and `mutate`. Tests may still build a store to mount.
const DOOR = 'read with useData() or storage/journalReads.ts, change with useJournalActions()';
const JOURNAL_ACCESS = {
  regex: '^(@/|(\\.\\./)+)storage/journalAccess$',
  message: `The back-end and \`mutate\` are the journal actions' alone: ${DOOR}.`,
};
const BACKENDS = {
  regex: '^(@/|(\\.\\./)+)storage/(store|localBackend|cloud/cloudStore)$',
  message: `A screen never holds a back-end of its own: ${DOOR}.`,
};

const restrict = (patterns) => ({ 'no-restricted-imports': ['error', { patterns }] });
const TESTS = ['**/*.test.{ts,tsx}'];
const ACTIONS = 'frame/journalActions.ts';

/**
 * The import rules of the screens' folders: each folder's own (`patterns`) beside the journal's
 * door. A later rule replaces an earlier one for the same file, so each file gets all of its own at once.
 */
function screenImports(files, patterns) {
  return [
    { files, ignores: [...TESTS, ACTIONS], rules: restrict([...patterns, JOURNAL_ACCESS, BACKENDS]) },
    {
      files: files.map((f) => f.replace(/\*\.\{ts,tsx\}$/, '*.test.{ts,tsx}')),
      rules: restrict([...patterns, JOURNAL_ACCESS]),
    },
  ];
}

export default tseslint.config(
  { ignores: ['node_modules/**', '.next/**', 'out/**', 'test-results/**', 'next-env.d.ts'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks, '@next/next': nextPlugin },
    rules: {
      ...nextPlugin.configs.recommended.rules,
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      // The export is static and embedded: there is no image optimiser for next/image to use.
      '@next/next/no-img-element': 'off',
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none' },
      ],
    },
  },
  ...screenImports(['app/**/*.{ts,tsx}'], []),
  ...PAGES.flatMap((page) =>
    screenImports([`views/${page}/**/*.{ts,tsx}`], [pageImports(PAGES.filter((other) => other !== page))]),
  ),
  ...screenImports(['views/shared/**/*.{ts,tsx}'], [pageImports(PAGES)]),
  // Layering, checked: the domain (records and rules) stands on nothing above it, and
  // storage stands on the domain alone, never on the screens or the broker link.
  {
    files: ['domain/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '^(@/|(\\.\\./)+)(storage|kit|frame|views|broker|style|app)(/|$)',
              message: 'The domain imports nothing above it: move the shared piece into domain/.',
            },
            {
              regex: '^(react|react-dom|next|@supabase/supabase-js)(/|$)',
              message: 'The domain is pure: no React, Next or cloud client.',
            },
          ],
        },
      ],
    },
  },
  {
    files: ['storage/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '^(@/|(\\.\\./)+)(kit|frame|views|broker|style|app)(/|$)',
              message: 'Storage imports nothing from the kit, the frame, the pages or the broker link.',
            },
          ],
        },
      ],
    },
  },
  // The broker link draws no screen.
  {
    files: ['broker/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '^(@/|(\\.\\./)+)(kit|frame|views)(/|$)',
              message: 'The broker link imports nothing from the kit, the frame or the pages: pass it what it needs.',
            },
          ],
        },
      ],
    },
  },
  // The kit is what every screen is built from: it stands on the domain's types and helpers and
  // React, and knows nothing of the journal store, the frame or the pages. The style stands on
  // the kit (its resting motion waits for painted frames), so the kit does not import the style.
  {
    files: ['kit/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '^(@/|(\\.\\./)+)(storage|style|frame|views|broker|app)(/|$)',
              message:
                'The kit imports nothing from the store, the style, the frame, the pages, the broker link or the routes: pass it what it needs.',
            },
          ],
        },
      ],
    },
  },
  {
    files: ['style/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '^(@/|(\\.\\./)+)(storage|frame|views|broker|app)(/|$)',
              message: 'The style imports nothing from the store, the frame, the pages, the broker link or the routes.',
            },
          ],
        },
      ],
    },
  },
  ...screenImports(['frame/**/*.{ts,tsx}'], [FRAME_SHOWS_NO_PAGE]),
  { files: [ACTIONS], rules: restrict([FRAME_SHOWS_NO_PAGE, BACKENDS]) },
  {
    files: ['**/*.{mjs,js}'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
);
