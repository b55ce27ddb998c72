/** Static export embedded into the desktop program: one HTML shell per route, trailing-slash folders. */
const nextConfig = {
  output: 'export',
  trailingSlash: true,
  images: { unoptimized: true },
  poweredByHeader: false,
  reactStrictMode: true,
  // Lint runs as its own test (npm run lint); the export build does not run it again.
  eslint: { ignoreDuringBuilds: true },
};

export default nextConfig;
