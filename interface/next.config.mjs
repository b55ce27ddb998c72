/** Static export embedded into the desktop program: one HTML shell per route, trailing-slash folders. */
const nextConfig = {
  output: 'export',
  trailingSlash: true,
  images: { unoptimized: true },
  poweredByHeader: false,
  reactStrictMode: true,
  // Lint runs as its own test (npm run lint); the export build does not run it again.
  eslint: { ignoreDuringBuilds: true },
  // A page change scrolls to the top without setting and clearing the root element's inline
  // scroll-behavior, which restyled the whole document twice per change (nothing here scrolls smoothly).
  experimental: { optimizeRouterScrolling: true },
};

export default nextConfig;
