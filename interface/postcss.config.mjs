const config = {
  plugins: {
    tailwindcss: {},
    autoprefixer: {},
    // The font packages list woff beside woff2; the export carries woff2 alone.
    './style/woff2Only.js': {},
  },
};

export default config;
