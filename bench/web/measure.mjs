// What the web benchmarks measure of a browser from outside it: the processor time of all its
// processes, and the memory of the page's renderer process (Linux /proc).

import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';

const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']).toString());

function processes() {
    const all = [];
    for (const entry of readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
            const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
            all.push({ pid: Number(entry), parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]), start: Number(fields[19]) });
        } catch { /* gone meanwhile */ }
    }
    return all;
}

function commandLine(pid) {
    try {
        return readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    } catch {
        return '';
    }
}

// The browser this process started last (its child whose command names `name`).
export function browserProcess(name = 'chrom') {
    const children = processes().filter((p) => p.parent === process.pid && commandLine(p.pid).includes(name)
        && !commandLine(p.pid).includes('crashpad'));
    if (!children.length) throw new Error(`no ${name} process started by this one`);
    return children.reduce((a, b) => (b.start > a.start ? b : a)).pid;
}

// The processor time so far of a process and all its descendants, in seconds.
export function treeSeconds(pid) {
    const all = processes();
    const children = new Map();
    for (const p of all) {
        if (!children.has(p.parent)) children.set(p.parent, []);
        children.get(p.parent).push(p);
    }
    let ticks = all.find((p) => p.pid === pid)?.ticks || 0;
    const visit = (parent) => {
        for (const child of children.get(parent) || []) {
            ticks += child.ticks;
            visit(child.pid);
        }
    };
    visit(pid);
    return ticks / ticksPerSecond;
}

// The share of one core the browser's processes used while `during` ran and `milliseconds`
// passed, in %.
export async function cpuShare(pid, milliseconds, during = () => {}) {
    const start = treeSeconds(pid);
    const t0 = performance.now();
    await Promise.all([during(), new Promise((done) => setTimeout(done, milliseconds))]);
    const seconds = (performance.now() - t0) / 1000;
    return (100 * (treeSeconds(pid) - start)) / seconds;
}

// The memory of the page's renderer process (under `browser`, the renderer that has worked
// the most), in MB: private (its own pages), proportional (shared pages counted by their
// share) and resident.
export function rendererMemory(browser) {
    const all = processes();
    const under = new Set([browser]);
    for (let grew = true; grew;) {
        grew = false;
        for (const p of all) if (under.has(p.parent) && !under.has(p.pid)) grew = under.add(p.pid);
    }
    const renderers = all.filter((p) => under.has(p.pid) && commandLine(p.pid).includes('--type=renderer'));
    const busiest = renderers.reduce((a, b) => (!a || b.ticks > a.ticks ? b : a), null);
    const rollup = readFileSync(`/proc/${busiest.pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(rollup)[1]) / 1024;
    return { private: field('Private_Clean') + field('Private_Dirty'), pss: field('Pss'), rss: field('Rss') };
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
