// The ways the page could make its sound, each built as a site of its own beside the built site
// for the benchmarks to compare (bench/web/sound.mjs, bench/web/rhythm.mjs): the same program and
// page around a different sound. Only `notes` is the site as built; the others take the page's
// sound files from git, as they were before the sound was rendered ahead.
//
//   notes            FluidSynth's notes rendered ahead in a worker, played by the browser's own
//                    audio nodes (the site as built)
//   worklet          FluidSynth in an AudioWorklet, rendering all the while the audio runs; the
//                    waits poll their last millisecond (the page before)
//   worklet-asleep   the same worklet, the audio suspended as soon as its sound has died away,
//                    and the waits sleeping as the built page's do
//   no-sound         the page before, in a browser without Web Audio: its waits and drawing alone
//   blank            an empty page

import { execFileSync } from 'node:child_process';
import { cp, mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';

// The last version of the page whose sound was FluidSynth in an AudioWorklet.
const workletRevision = '07b6935';
const workletFiles = ['page.js', 'audio.js', 'timeline.js', 'synth-console.js', 'synth-setup.js', 'synth-processor.js',
    'render-worker.js'];
// How long its worklet renders after the last voice has ended: the reverb's tail.
const workletTail = 3000;
const root = resolve(new URL('../..', import.meta.url).pathname);

function fromGit(file) {
    return execFileSync('git', ['-C', root, 'show', `${workletRevision}:src/web/site/${file}`]);
}

async function workletSite(site, dir) {
    await cp(site, dir, { recursive: true });
    for (const file of workletFiles) await writeFile(join(dir, file), fromGit(file));
    await cp(join(root, 'node_modules/js-synthesizer/dist/js-synthesizer.worklet.min.js'),
        join(dir, 'synth/js-synthesizer.worklet.min.js'));
}

// `{ name: { dir, init } }`: where each candidate's site is, and a script to run in its page
// before the page's own (or null).
export async function buildCandidates(site, into) {
    await rm(into, { recursive: true, force: true });
    const dir = (name) => join(into, name);
    await workletSite(site, dir('worklet'));
    await workletSite(site, dir('worklet-asleep'));
    await cp(join(site, 'page.js'), join(dir('worklet-asleep'), 'page.js'));
    const audio = join(dir('worklet-asleep'), 'audio.js');
    const asleep = (await readFile(audio, 'utf8')).replace(/const silenceBeforeSuspend = \d+;/,
        `const silenceBeforeSuspend = ${workletTail};`);
    if (!asleep.includes(`= ${workletTail};`)) throw new Error('the worklet page no longer says when it suspends');
    await writeFile(audio, asleep);
    await mkdir(dir('blank'), { recursive: true });
    await writeFile(join(dir('blank'), 'index.html'), '<!doctype html><title>blank</title>\n');
    return {
        notes: { dir: site, init: null },
        worklet: { dir: dir('worklet'), init: null },
        'worklet-asleep': { dir: dir('worklet-asleep'), init: null },
        'no-sound': { dir: dir('worklet'), init: () => { delete window.AudioContext; delete window.AudioWorkletNode; } },
        blank: { dir: dir('blank'), init: null },
    };
}
