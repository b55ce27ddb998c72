import type { Config } from 'tailwindcss';
import plugin from 'tailwindcss/plugin';
import {
  ANIMATION,
  BORDER_RADIUS,
  BOX_SHADOW,
  CHAKRA,
  COLORS,
  COMPONENT_CLASSES,
  JETBRAINS,
  INTER,
  KEYFRAMES,
  SPACING,
  TYPE_SCALE,
} from './style/theme';

const typeSteps = Object.entries(TYPE_SCALE);

const config: Config = {
  darkMode: 'class',
  content: ['./{app,kit,frame,views,style,broker}/**/*.{ts,tsx}'],
  // ProgressBar mirrors its bg- tone as text- at run time for the glow colour.
  // The component classes are always shipped, whichever of them the current screens use.
  safelist: [
    ...COMPONENT_CLASSES,
    { pattern: /^text-(primary|secondary|secondary-container|tertiary|tertiary-container|error|warn|cyan|outline)$/ },
  ],
  theme: {
    colors: COLORS,
    borderRadius: BORDER_RADIUS,
    fontFamily: {
      sans: INTER,
      mono: JETBRAINS,
      display: CHAKRA,
      ...Object.fromEntries(typeSteps.map(([name, step]) => [name, step.family])),
    },
    extend: {
      spacing: SPACING,
      fontSize: Object.fromEntries(
        typeSteps.map(([name, step]) => [name, [step.size, { lineHeight: step.lineHeight, fontWeight: step.weight }]]),
      ),
      boxShadow: BOX_SHADOW,
      animation: ANIMATION,
    },
  },
  plugins: [
    // font-<step> carries more than a family (case, tracking, tabular figures, glow).
    // Keyframes always ship: the component classes (panel's rise, sheen) use them without an animate- utility.
    plugin(({ addBase }) => {
      addBase(Object.fromEntries(Object.entries(KEYFRAMES).map(([name, frames]) => [`@keyframes ${name}`, frames])));
    }),
    // no-blur: where the web view paints without compositing (the host marks the root element):
    // WebKit then draws no backdrop blur, so a translucent bar would let the page read through.
    plugin(({ addVariant }) => {
      addVariant('no-blur', 'html[data-compositing="off"] &');
    }),
    plugin(({ addUtilities }) => {
      addUtilities({
        '.font-mono': { fontVariantNumeric: 'tabular-nums', letterSpacing: '0' },
        ...Object.fromEntries(
          typeSteps
            .filter(([, step]) => Object.keys(step.extra).length > 0)
            .map(([name, step]) => [`.font-${name}`, step.extra]),
        ),
      });
    }),
  ],
};

export default config;
