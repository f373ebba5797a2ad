// A static server for the built site: node scripts/serve.mjs DIRECTORY [PORT] [HOST]. The
// browser tests start it too (serve() below). It serves files as they are, with the types
// browsers insist on for WebAssembly, modules and the manifest, and asks browsers to check
// with it before using a copy, so that a new build is seen at once.

import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, isAbsolute, join, relative, resolve } from 'node:path';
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

// The file of the site a request's path names, or the status that refuses it: 400 for a path
// badly encoded or holding a NUL, 403 for one that leads out of the site (by "..", encoded or
// not).
export function fileFor(root, url) {
    let path;
    try {
        path = decodeURIComponent(new URL(url, 'http://x').pathname);
    } catch {
        return { status: 400 };
    }
    if (path.includes('\0')) return { status: 400 };
    const file = join(root, path);
    const inside = relative(root, file);
    if (inside.split(/[\\/]/).includes('..') || isAbsolute(inside)) return { status: 403 };
    return { file };
}

// `isolated` adds the headers that make the page cross-origin isolated (as the offline copy's
// service worker does), which gives it a clock finer than a millisecond in every engine and lets
// the benchmarks ask the browser for the page's own memory. `rewritePage(html, url)` may change
// an HTML page as it is sent (the browser tests' way to run a script before the page's own).
// `hold(url)` may give milliseconds to wait before answering a request (the tests' slow network).
export function serve(directory, port = 8080, host = 'localhost', { isolated = false, rewritePage, hold } = {}) {
    const root = resolve(directory);
    const server = createServer(async (request, response) => {
        if (request.method !== 'GET' && request.method !== 'HEAD') {
            response.writeHead(405, { Allow: 'GET, HEAD' }).end();
            return;
        }
        const { file, status } = fileFor(root, request.url);
        if (!file) {
            response.writeHead(status).end();
            return;
        }
        const wait = hold?.(request.url);
        if (wait) await new Promise((done) => setTimeout(done, wait));
        try {
            const path = (await stat(file)).isDirectory() ? join(file, 'index.html') : file;
            let body = await readFile(path);
            if (rewritePage && extname(path) === '.html') body = Buffer.from(rewritePage(body.toString(), request.url));
            const headers = {
                'Content-Type': types[extname(path)] || 'application/octet-stream',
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
    const server = await serve(directory, Number(port), host, { isolated: true });
    const { port: bound } = server.address();
    console.log(`Tonvelo is served at http://localhost:${bound}/ (Ctrl+C stops it)`);
}
