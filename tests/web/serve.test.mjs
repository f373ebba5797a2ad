// The local server the page is tried on: what a URL can do to it. Plain HTTP from node, no
// browser: the server must answer every request and never hand out a file beside the site.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServer } from './harness.mjs';

let folder, server;
before(async () => {
    // The site and, beside it, a folder whose name starts with the site's.
    folder = await mkdtemp(join(tmpdir(), 'tonvelo-serve-'));
    await mkdir(join(folder, 'site'));
    await mkdir(join(folder, 'site-secret'));
    await writeFile(join(folder, 'site', 'index.html'), '<p>site</p>');
    await writeFile(join(folder, 'site-secret', 'x.txt'), 'secret');
    server = await startServer(join(folder, 'site'));
});
after(async () => {
    await server.stop();
    await rm(folder, { recursive: true, force: true });
});

// Sent as written: node's own client would not normalise the path, but say it plainly.
function ask(path, method = 'GET', headers = {}) {
    return new Promise((done, fail) => {
        const sent = request({ host: '127.0.0.1', port: server.port, path, method, headers }, (response) => {
            let body = '';
            response.on('data', (part) => { body += part; });
            response.on('end', () => done({ status: response.statusCode, body, headers: response.headers }));
        });
        sent.on('error', fail);
        sent.setTimeout(5000, () => sent.destroy(new Error(`no answer to ${path}`)));
        sent.end();
    });
}

test('a bad or hostile path is refused, and the server keeps answering', async () => {
    const cases = [
        ['/%', 400],
        ['/%zz', 400],
        ['/index.html%00.png', 400],
        ['/..%2fsite-secret/x.txt', 403],
        ['/..%2f..%2fetc/passwd', 403],
        // An encoded dot segment is resolved by the URL itself, within the site.
        ['/%2e%2e/site-secret/x.txt', 404],
        ['/missing.js', 404],
    ];
    for (const [path, status] of cases) {
        const answer = await ask(path);
        assert.equal(answer.status, status, path);
        assert.doesNotMatch(answer.body, /secret/, path);
    }
    const page = await ask('/');
    assert.equal(page.status, 200, 'the server stopped answering');
    assert.equal(page.body, '<p>site</p>');
});

test('only GET and HEAD are answered', async () => {
    assert.equal((await ask('/', 'HEAD')).status, 200);
    for (const method of ['POST', 'PUT', 'DELETE'])
        assert.equal((await ask('/', method)).status, 405, method);
});

test('a copy the browser has is confirmed while it is current, and sent again once it is not', async () => {
    const file = join(folder, 'site', 'page.js');
    await writeFile(file, 'first');
    const first = await ask('/page.js');
    assert.equal(first.status, 200);
    const { etag, 'last-modified': modified } = first.headers;
    assert.match(etag, /^"[^"]+"$/);
    assert.ok(Date.parse(modified) > 0, modified);

    const cases = [
        [{ 'If-None-Match': etag }, 304],
        [{ 'If-None-Match': `"other", ${etag}` }, 304],
        [{ 'If-None-Match': `W/${etag}` }, 304],
        [{ 'If-None-Match': '"other"' }, 200],
        // The tag decides where there is one, whatever the date says.
        [{ 'If-None-Match': '"other"', 'If-Modified-Since': modified }, 200],
        [{ 'If-Modified-Since': modified }, 304],
        [{ 'If-Modified-Since': new Date(Date.parse(modified) - 60000).toUTCString() }, 200],
        [{ 'If-Modified-Since': 'not a date' }, 200],
    ];
    for (const [headers, status] of cases) {
        const answer = await ask('/page.js', 'GET', headers);
        assert.equal(answer.status, status, JSON.stringify(headers));
        assert.equal(answer.body, status === 200 ? 'first' : '', JSON.stringify(headers));
        assert.equal(answer.headers.etag, etag, JSON.stringify(headers));
    }
    assert.equal((await ask('/page.js', 'HEAD', { 'If-None-Match': etag })).status, 304);

    // A new build: the old tag no longer holds, even within the same second.
    await writeFile(file, 'second');
    const changed = await ask('/page.js', 'GET', { 'If-None-Match': etag });
    assert.equal(changed.status, 200);
    assert.equal(changed.body, 'second');
    assert.notEqual(changed.headers.etag, etag);
});
