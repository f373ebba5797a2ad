// A static server for the built site: node scripts/serve.mjs DIRECTORY [PORT] [HOST]. The
// browser tests start it too (serve() below). It serves files as they are, with the types
// browsers insist on for WebAssembly, modules and the manifest, and asks browsers to check
// with it before using a copy, so that a new build is seen at once.

import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
    '.html': 'text/html; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.png': 'image/png',
    '.jpg': 'image/jpeg',
    '.svg': 'image/svg+xml',
    '.sf2': 'application/octet-stream',
    '.woff2': 'font/woff2',
    '.ttf': 'font/ttf',
    '.txt': 'text/plain; charset=utf-8',
};

// `isolated` adds the headers that make the page cross-origin isolated, which lets the
// benchmarks ask the browser for the page's own memory.
export function serve(directory, port = 8080, host = 'localhost', { isolated = false } = {}) {
    const root = resolve(directory);
    const server = createServer(async (request, response) => {
        const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
        let file = normalize(join(root, path));
        if (!file.startsWith(root)) {
            response.writeHead(403).end();
            return;
        }
        try {
            if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
            const body = await readFile(file);
            const headers = {
                'Content-Type': types[extname(file)] || 'application/octet-stream',
                'Cache-Control': 'no-cache',
            };
            if (isolated) {
                headers['Cross-Origin-Opener-Policy'] = 'same-origin';
                headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
            }
            response.writeHead(200, headers);
            response.end(request.method === 'HEAD' ? undefined : body);
        } catch {
            response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        }
    });
    return new Promise((done, fail) => {
        server.once('error', fail);
        server.listen(port, host, () => done(server));
    });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const [directory, port = '8080', host = 'localhost'] = process.argv.slice(2);
    const server = await serve(directory, Number(port), host);
    const { port: bound } = server.address();
    console.log(`Tonvelo is served at http://localhost:${bound}/ (Ctrl+C stops it)`);
}
