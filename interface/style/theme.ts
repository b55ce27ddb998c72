/**
 * Design tokens of the one dark look. tailwind.config.ts turns them into the theme;
 * the component classes in globals.css use the same values through the root variables.
 */

export const ROOT_VARIABLES = {
  '--y': '#fcee0a',
  '--r': '#ff003c',
  '--g': '#00ff9f',
  '--c': '#00f0ff',
  '--notch': '14px',
} as const;

export const PAGE_BASE = '#060608';

export const COLORS = {
  transparent: 'transparent',
  current: 'currentColor',
  inherit: 'inherit',
  black: '#000',
  white: '#fff',
  primary: '#fcee0a',
  'primary-container': '#fcee0a',
  'primary-fixed-dim': '#fcee0a',
  'on-primary': '#0b0b0e',
  'on-primary-container': '#0b0b0e',
  secondary: '#00ff9f',
  'secondary-fixed-dim': '#00ff9f',
  'secondary-container': '#00d488',
  'on-secondary': '#00140c',
  'on-secondary-container': '#00140c',
  tertiary: '#ff5c7c',
  'tertiary-container': '#ff003c',
  // The alarm red a shade deeper, for fills under white text (badges, chips, toasts): white on
  // #ff003c falls short of a readable contrast at badge sizes.
  'danger-fill': '#e8003c',
  error: '#ff5c7c',
  'error-container': '#4a0014',
  'on-error-container': '#ffd3dc',
  warn: '#ff9d00',
  cyan: '#00f0ff',
  'on-surface': '#f1f0e8',
  'on-surface-variant': '#bdbcc7',
  // Muted text, light enough to read at 4.5:1 on the raised surfaces too.
  outline: '#878693',
  'outline-variant': '#3a3946',
  'surface-container-lowest': '#070709',
  'surface-container-low': '#101015',
  'surface-container': '#16161d',
  'surface-container-high': '#1e1e27',
  'surface-container-highest': '#2a2a35',
  'surface-bright': '#2c2c35',
} as const;

export const SPACING = {
  'space-xs': '0.1875rem',
  'space-sm': '0.3125rem',
  'space-md': '0.625rem',
  'space-lg': '0.875rem',
  'space-xl': '1.25rem',
} as const;

const SANS = ['ui-sans-serif', 'system-ui', 'sans-serif'];
const MONO = ['ui-monospace', 'SFMono-Regular', 'Menlo', 'monospace'];
export const INTER = ['var(--font-inter)', ...SANS];
export const JETBRAINS = ['var(--font-mono)', ...MONO];
export const CHAKRA = ['var(--font-display)', 'sans-serif'];

type TypeStep = {
  family: string[];
  size: string;
  lineHeight: string;
  weight: string;
  /** Extra declarations carried by the font-<name> utility. */
  extra: Record<string, string>;
};

const TABULAR = { fontVariantNumeric: 'tabular-nums', letterSpacing: '0' };
const HEADLINE_CAPS = { textTransform: 'uppercase', letterSpacing: '0.045em' };

export const TYPE_SCALE: Record<string, TypeStep> = {
  'body-default': { family: INTER, size: '13px', lineHeight: '19px', weight: '400', extra: {} },
  'body-dense': { family: INTER, size: '12px', lineHeight: '17px', weight: '400', extra: {} },
  'headline-lg': { family: CHAKRA, size: '20px', lineHeight: '26px', weight: '700', extra: HEADLINE_CAPS },
  'headline-md': { family: CHAKRA, size: '16px', lineHeight: '22px', weight: '600', extra: HEADLINE_CAPS },
  'headline-sm': {
    family: CHAKRA,
    size: '13.5px',
    lineHeight: '18px',
    weight: '600',
    extra: { letterSpacing: '0.02em' },
  },
  'label-data': { family: JETBRAINS, size: '12px', lineHeight: '16px', weight: '500', extra: TABULAR },
  'label-micro': { family: JETBRAINS, size: '10px', lineHeight: '13px', weight: '500', extra: TABULAR },
  'metric-display': {
    family: JETBRAINS,
    size: '22px',
    lineHeight: '26px',
    weight: '600',
    extra: { ...TABULAR, textShadow: '0 0 18px color-mix(in srgb, currentColor 40%, transparent)' },
  },
  'metric-large': { family: JETBRAINS, size: '14px', lineHeight: '18px', weight: '600', extra: TABULAR },
};

export const BORDER_RADIUS = {
  none: '0px',
  sm: '0.125rem',
  DEFAULT: '0.125rem',
  lg: '0.25rem',
  full: '9999px',
} as const;

export const BOX_SHADOW = {
  'glow-y': '0 0 12px rgba(252,238,10,.45), 0 0 2px rgba(252,238,10,.9)',
  'glow-g': '0 0 12px rgba(0,255,159,.45), 0 0 2px rgba(0,255,159,.9)',
  'glow-r': '0 0 14px rgba(255,0,60,.5), 0 0 2px rgba(255,0,60,.9)',
  modal: '0 0 0 1px rgba(252,238,10,.18), 0 24px 80px rgba(0,0,0,.75), 0 0 60px rgba(252,238,10,.06)',
} as const;

const EASE_OUT_BACK = 'cubic-bezier(.2,.8,.2,1)';

export const ANIMATION = {
  fade: 'fade 0.3s ease-out both',
  pop: `pop 0.28s ${EASE_OUT_BACK} both`,
  slidein: `slidein 0.26s ${EASE_OUT_BACK} both`,
  glitch: 'glitch 4s steps(1) infinite',
} as const;

const RED_GLOW = '0 0 18px rgba(255,0,60,.6)';

export const KEYFRAMES = {
  fade: { from: { opacity: '0' }, to: { opacity: '1' } },
  pop: {
    from: { opacity: '0', transform: 'translateY(10px) scale(0.985)' },
    to: { opacity: '1', transform: 'none' },
  },
  slidein: {
    from: { opacity: '0', transform: 'translateX(24px)' },
    to: { opacity: '1', transform: 'none' },
  },
  glitch: {
    '0%, 92%, 100%': { transform: 'none', textShadow: RED_GLOW },
    '93%': { transform: 'translate(2px, -1px) skewX(-6deg)', textShadow: '-3px 0 #00f0ff, 3px 0 #fcee0a' },
    '95%': { transform: 'translate(-2px, 1px)', textShadow: '3px 0 #00f0ff, -3px 0 #ff003c' },
    '97%': { transform: 'translate(1px, 0)', textShadow: '-2px 0 #fcee0a' },
  },
  rise: {
    from: { opacity: '0', transform: 'translateY(8px)' },
    to: { opacity: '1', transform: 'none' },
  },
  // The sheen's band layer (globals.css): two band tiles to the left per run, shown while it runs.
  sheen: {
    from: { transform: 'translateX(0)', opacity: '1' },
    to: { transform: 'translateX(-66.6667%)', opacity: '1' },
  },
} as const;

/** The hand-written component classes of globals.css. */
export const COMPONENT_CLASSES = [
  'cp-backdrop',
  'cp-scanlines',
  'page-enter',
  'panel',
  'panel-red',
  'stagger',
  'cut-sm',
  'hazard',
  'sheen',
  'glow-y',
  'glow-r',
  'glow-g',
  'eyebrow',
  'th',
  'kbd',
  'field',
  'field-area',
  'btn-ghost',
  'btn-primary',
  'btn-go',
  'btn-danger',
  'chip',
  'seg',
  'seg-btn',
  'seg-btn-on',
  'msym',
  'msym-fill',
];
