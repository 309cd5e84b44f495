'use strict';
// Runs every tool over every input, one worker process per tool and one input at a time, and
// collects the round times and the peak resident memory of each (tool, input).

const fs = require('node:fs');
const { spawn } = require('node:child_process');

// How long each (tool, input) is timed: at least `minRounds` rounds and `budgetMs`, never
// starting a round that would pass `capMs`. A tool that needs more than `requestTimeoutMs` for
// one round is stopped, and one expected to need more than `skipMs` is not started.
const schedule = { minRounds: 3, maxRounds: 200, budgetMs: 1000, capMs: 10000 };
const requestTimeoutMs = 30000;
const skipMs = 15000;

function procStatusKiB(pid, field) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const match = status.match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'));
  return match ? Number(match[1]) : null;
}

// Linux resets a process's peak resident size to its current size when 5 is written here.
function resetPeakMemory(pid) {
  try {
    fs.writeFileSync(`/proc/${pid}/clear_refs`, '5');
    return true;
  } catch {
    return false;
  }
}

class Worker {
  constructor(tool) {
    this.tool = tool;
    this.child = spawn(tool.command, tool.args, { stdio: ['pipe', 'pipe', 'inherit'] });
    this.output = '';
    // The first line says the tool is loaded, so that memory is measured from there on.
    this.ready = new Promise((resolve) => {
      this.pending = { resolve, timer: null };
    });
    this.exited = new Promise((resolve) => {
      this.child.on('exit', resolve);
      this.child.on('error', resolve);
    });
    this.child.stdin.on('error', () => {});  // reported as the exit below
    this.child.stdout.setEncoding('utf8');
    this.child.stdout.on('data', (text) => {
      this.output += text;
      for (let end; this.pending && (end = this.output.indexOf('\n')) >= 0;) {
        const line = this.output.slice(0, end);
        this.output = this.output.slice(end + 1);
        this.settle(JSON.parse(line));
      }
    });
    this.child.on('exit', (code, signal) => {
      this.settle({ error: `worker exited (${signal ?? code})` });
    });
    this.child.on('error', (error) => this.settle({ error: error.message }));
  }

  settle(reply) {
    if (!this.pending) return;
    const { resolve, timer } = this.pending;
    clearTimeout(timer);
    this.pending = null;
    resolve(reply);
  }

  // Sends one input and waits for its reply, with the worker's peak memory during it.
  async run(input) {
    const ready = await this.ready;
    if (ready.error) return ready;
    const pid = this.child.pid;
    const peakReset = resetPeakMemory(pid);
    const startKiB = procStatusKiB(pid, 'VmRSS');
    const header = { ...schedule, lengths: input.documents.map((d) => Buffer.byteLength(d)) };
    const reply = await new Promise((resolve) => {
      const timer = setTimeout(() => this.settle({ error: 'timed out', timedOut: true }),
                               requestTimeoutMs);
      this.pending = { resolve, timer };
      this.child.stdin.write(`${JSON.stringify(header)}\n`);
      for (const document of input.documents) this.child.stdin.write(document);
    });
    if (reply.error) return reply;
    const peakKiB = procStatusKiB(pid, peakReset ? 'VmHWM' : 'VmPeak');
    // A worker that reset its own peak once the documents were read reports where it stood then,
    // so that its copies of the request are not counted as the tool's memory.
    return { ...reply, peakKiB, startKiB: reply.startKiB ?? startKiB };
  }

  async stop() {
    this.child.stdin.end();
    const timer = setTimeout(() => this.child.kill(), 5000);
    await this.exited;
    clearTimeout(timer);
  }

  kill() {
    this.child.kill('SIGKILL');
    return this.exited;
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function summarise(input, reply) {
  const roundMs = median(reply.roundsMs);
  const copies = reply.documentsPerRound / input.documents.length;
  return {
    msPerDocument: roundMs / reply.documentsPerRound,
    mibPerSecond: (input.bytes * copies) / (1024 * 1024) / (roundMs / 1000),
    rounds: reply.roundsMs.length,
    warmupCounted: Boolean(reply.warmupCounted),
    peakMiB: reply.peakKiB / 1024,
    growthMiB: (reply.peakKiB - reply.startKiB) / 1024,
  };
}

// What a tool is expected to take on an input, at least, from its time per byte on the last
// scaled input it ran (or was stopped on): slow tools are not started on the largest inputs.
function expectedMs(previous, input) {
  if (!previous || !previous.msPerDocument) return 0;
  return previous.msPerDocument * (input.bytesPerDocument / previous.bytesPerDocument);
}

async function runTool(tool, inputs, log) {
  const results = {};
  let worker = new Worker(tool);
  let previous = null;
  for (const input of inputs) {
    const expected = expectedMs(previous, input);
    if (expected > skipMs) {
      results[input.name] = { skipped: `skipped: about ${Math.round(expected / 1000)} s expected` };
      continue;
    }
    log(`  ${tool.label}: ${input.label}`);
    worker ??= new Worker(tool);
    const reply = await worker.run(input);
    if (reply.timedOut) {
      await worker.kill();
      worker = null;
      results[input.name] = { skipped: `stopped after ${requestTimeoutMs / 1000} s` };
      previous = { msPerDocument: requestTimeoutMs, bytesPerDocument: input.bytesPerDocument };
    } else if (reply.error) {
      results[input.name] = { error: reply.error };
    } else {
      results[input.name] = summarise(input, reply);
      if (input.series) previous = { ...results[input.name], bytesPerDocument: input.bytesPerDocument };
    }
  }
  if (worker) await worker.stop();
  return results;
}

async function runAll(tools, inputs, log) {
  const results = {};
  const unavailable = {};
  for (const tool of tools) {
    const reason = tool.unavailable();
    if (reason) {
      unavailable[tool.name] = reason;
      log(`  ${tool.label}: not run, ${reason}`);
      continue;
    }
    results[tool.name] = await runTool(tool, inputs, log);
  }
  return { results, unavailable, schedule: { ...schedule, requestTimeoutMs, skipMs } };
}

module.exports = { runAll };
