/**
 * The program's fonts, bundled from npm so that the export serves them itself:
 * every subset of each weight (the browser fetches a subset only when a page uses
 * its characters), display swap for text, block for the icon font. The packages
 * list each face as woff2 and woff; a PostCSS step (woff2Only.js) keeps woff2 only.
 * The icon font is the material-symbols package's, cut down to the icons in use
 * (icons.css).
 */
import '@fontsource/inter/100.css';
import '@fontsource/inter/200.css';
import '@fontsource/inter/300.css';
import '@fontsource/inter/400.css';
import '@fontsource/inter/500.css';
import '@fontsource/inter/600.css';
import '@fontsource/inter/700.css';
import '@fontsource/inter/800.css';
import '@fontsource/inter/900.css';
import '@fontsource/jetbrains-mono/400.css';
import '@fontsource/jetbrains-mono/500.css';
import '@fontsource/jetbrains-mono/600.css';
import '@fontsource/jetbrains-mono/700.css';
import '@fontsource/chakra-petch/400.css';
import '@fontsource/chakra-petch/500.css';
import '@fontsource/chakra-petch/600.css';
import '@fontsource/chakra-petch/700.css';
import './icons.css';
import './fonts.css';

/** Classes that define --font-inter, --font-mono and --font-display; the root element carries all three. */
export const FONT_VARIABLE_CLASSES = 'fvar-inter fvar-mono fvar-display';
