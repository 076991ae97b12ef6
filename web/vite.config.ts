import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import { readdirSync, readFileSync, existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('..', import.meta.url));
const tablesDir = resolve(root, 'src/i18n');
const iconsDir = resolve(root, 'assets/icons');

// The string tables live with the core (which reads them too); the page fetches them
// as /i18n/<code>.json from the same embedded files, so copy them into the bundle.
// The application icon is served under the three names browsers and shells ask for.
function sharedFiles(): Plugin {
  return {
    name: 'orbisk-shared-files',
    generateBundle() {
      for (const name of readdirSync(tablesDir)
        .filter((n) => n.endsWith('.json'))
        .sort()) {
        this.emitFile({ type: 'asset', fileName: `i18n/${name}`, source: readFileSync(resolve(tablesDir, name)) });
      }
      const icon = resolve(iconsDir, 'icon.png');
      if (existsSync(icon)) {
        const bytes = readFileSync(icon);
        for (const fileName of ['icon.png', 'apple-icon.png', 'logo.png']) {
          this.emitFile({ type: 'asset', fileName, source: bytes });
        }
      }
    },
  };
}

export default defineConfig({
  plugins: [react(), sharedFiles()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0, // fonts and images stay files of their own
    chunkSizeWarningLimit: 2000,
  },
  server: { fs: { allow: [root] } },
});
