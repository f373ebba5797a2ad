// A static server for the built site: node scripts/serve.mjs DIRECTORY [PORT] [HOST]. The
// browser tests start it too (serve() below). It serves files as they are, with the types
// browsers insist on for WebAssembly, modules and the manifest, and asks browsers to check
// with it before using a copy, so that a new build is seen at once; a copy that is still
// current is confirmed (304 Not Modified, by its ETag or its date) rather than sent again.

import { createHash } from 'node:crypto';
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

// Whether the copy a request says it has is the one it would get: by its tags when it gives any
// (If-None-Match), else by its date (If-Modified-Since, to the second as HTTP dates go) where
// the file has one.
function current(asked, etag, modified) {
    const tags = asked['if-none-match'];
    if (tags !== undefined)
        return tags.trim() === '*' || tags.split(',').some((tag) => tag.trim().replace(/^W\//, '') === etag);
    const since = Date.parse(asked['if-modified-since'] ?? '');
    return modified !== null && Number.isFinite(since) && Math.floor(modified.getTime() / 1000) * 1000 <= since;
}

// `isolated` adds the headers that make the page cross-origin isolated (as the offline copy's
// service worker does), which gives it a clock finer than a millisecond in every engine and lets
// the benchmarks ask the browser for the page's own memory. `rewritePage(html, url)` may change
// an HTML page as it is sent (the browser tests' way to run a script before the page's own).
// `hold(url)` may give milliseconds to wait before answering a request (the tests' slow network).
// `sent({ url, status, bytes })` hears of every answer, with the bytes of its body (the
// benchmarks' count of what a visit downloads).
export function serve(directory, port = 8080, host = 'localhost', { isolated = false, rewritePage, hold, sent } = {}) {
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
            let info = await stat(file);
            const path = info.isDirectory() ? join(file, 'index.html') : file;
            if (path !== file) info = await stat(path);
            let body = await readFile(path);
            const rewritten = rewritePage && extname(path) === '.html';
            if (rewritten) body = Buffer.from(rewritePage(body.toString(), request.url));
            // The tag is of the bytes sent; a page changed as it is sent is known by that alone.
            const etag = `"${createHash('sha256').update(body).digest('base64url').slice(0, 27)}"`;
            const modified = rewritten ? null : info.mtime;
            const headers = { 'Cache-Control': 'no-cache', ETag: etag };
            if (modified) headers['Last-Modified'] = modified.toUTCString();
            if (isolated) {
                headers['Cross-Origin-Opener-Policy'] = 'same-origin';
                headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
            }
            const status = current(request.headers, etag, modified) ? 304 : 200;
            if (status === 200) headers['Content-Type'] = types[extname(path)] || 'application/octet-stream';
            response.writeHead(status, headers);
            const sending = status === 200 && request.method !== 'HEAD';
            response.end(sending ? body : undefined);
            sent?.({ url: request.url, status, bytes: sending ? body.length : 0 });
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
