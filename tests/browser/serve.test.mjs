// The page of `tavo serve` in a real browser: Debian's chromium, headless, driven through
// puppeteer-core (which downloads no browser). Types a grammar and a text and checks the tree
// with its span marks, a message with its line, an error mark and the state machine's picture;
// a runaway grammar ends with the budget's message and the page goes on; Save writes the named
// file. Run by scripts/browser_test.sh. TAVO_BIN names the program (default build-test/tavo),
// CHROMIUM the browser (default: chromium on the PATH), TAVO_SCREENSHOT a PNG to take of the
// page on CALC.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const tavo = process.env.TAVO_BIN || path.join(root, 'build-test/tavo');
const calc = fs.readFileSync(path.join(root, 'examples/CALC.GR'), 'utf8');
const calcText = fs.readFileSync(path.join(root, 'examples/CALC.TXT'), 'utf8');

function chromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch (e) { /* the next name */ }
  }
  throw new Error('no chromium on the PATH (set CHROMIUM)');
}

// The expression grammar of 40 precedence levels of 45 operators (README, "Grammars that grow
// too large"): two million states, far past the budget the server is given here.
function levels() {
  const sym = '+-<>=!&|^~@#$?%';
  let g = "LR\n(NAME (G)\n TITLE ('levels')\n RULES\n (S (E0 SEMI)\n";
  let ops = '';
  for (let lv = 0, k = 0; lv < 40; lv++) {
    g += `  E${lv} (E${lv + 1} T${lv} (ZERO))\n`;
    for (let j = 0; j < 45; j++, k++) {
      g += `  T${lv} (O${lv}_${j} E${lv + 1})\n`;
      ops += `  O${lv}_${j} ('${sym[k % 15]}${sym[Math.floor(k / 15) % 15]}${sym[Math.floor(k / 225) % 15]}')\n`;
    }
  }
  return g + "  E40 (NUMBER)\n      (OPEN E0 CLOSE)\n  NUMBER (DIGIT (REPEAT))\n" +
    "  DIGIT ('0123456789' (CHOICE))\n  OPEN ('(')\n  CLOSE (')')\n  SEMI (';')\n" + ops +
    ' )\n STRING (NUMBER)\n)\n';
}

function startServer(dir, args) {
  const p = spawn(tavo, ['serve', '--port', '0', ...args], { cwd: dir, stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    p.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (m) resolve({ p, url: m[0] });
    });
    p.on('exit', (code) => reject(new Error('tavo serve ended with ' + code)));
  });
}

test('the playground page', { timeout: 240000 }, async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavo-browser-'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tavo-chromium-'));
  fs.writeFileSync(path.join(dir, 'CALC.GR'), calc);
  fs.writeFileSync(path.join(dir, 'CALC.TXT'), calcText);
  const server = await startServer(dir, ['--memory', '128', '--seconds', '20', 'CALC.GR', 'CALC.TXT']);
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromium(), headless: true, userDataDir: profile, args,
    defaultViewport: { width: 1500, height: 860 },
  });
  t.after(async () => {
    await browser.close();
    server.p.kill('SIGTERM');
    fs.rmSync(dir, { recursive: true, force: true });
    fs.rmSync(profile, { recursive: true, force: true });
  });
  const page = await browser.newPage();
  const runs = () => page.evaluate(() => Number(document.body.dataset.runs || 0));
  const afterRun = async (before, timeout = 30000) =>
    page.waitForFunction((n) => Number(document.body.dataset.runs || 0) > n, { timeout }, before);
  // Replaces an editor's content as typing would (the page listens to its input events).
  const setEditor = async (id, value) => {
    const before = await runs();
    await page.$eval('#' + id, (ta, v) => {
      ta.value = v;
      ta.dispatchEvent(new Event('input', { bubbles: true }));
    }, value);
    await afterRun(before);
  };
  const nodeLabel = (name, text) => page.evaluateHandle((name, text) =>
    [...document.querySelectorAll('#tree .node')].find((n) =>
      n.querySelector('.name').textContent === name &&
      (text === undefined || (n.querySelector('.val') || {}).textContent === JSON.stringify(text))), name, text);

  await page.goto(server.url);
  await afterRun(0);
  assert.match(await page.$eval('#status', (e) => e.textContent), /the text parses/);
  assert.equal(await page.$eval('#grammar', (e) => e.value), calc);

  await t.test('the tree with positions, and a node marks its span', async () => {
    const root = await page.$eval('#tree .node', (n) => n.textContent);
    assert.equal(root, 'CALC1:1');
    const two = await nodeLabel('NUMBER', '2');
    assert.equal(await two.evaluate((n) => n.querySelector('.pos').textContent), '1:5');
    await two.hover();
    assert.equal(await page.$eval('#text-marks mark.span', (m) => m.textContent), '2');
    const times = await nodeLabel('times');
    await times.click();
    await page.mouse.move(5, 5);  // away from the tree: the selected node stays marked
    assert.equal(await page.$eval('#text-marks mark.span', (m) => m.textContent), '* 3');
  });

  await t.test('a typed text with an error is marked in place', async () => {
    const before = await runs();
    await page.click('#text');
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await page.keyboard.type('1 + 2;\n3 * ;\n');
    await afterRun(before);
    await page.waitForFunction(() => document.querySelector('#text').value === '1 + 2;\n3 * ;\n');
    await page.waitForSelector('#errors li');
    const err = await page.$eval('#errors li', (li) => li.textContent);
    assert.match(err, /^2:5expected .*a number/);
    assert.equal(await page.$eval('#text-marks mark.err', (m) => m.textContent), ';');
    assert.match(await page.$eval('#tree-note', (e) => e.textContent), /does not fit/);
  });

  await t.test('a message names its line, and a click goes there', async () => {
    const bad = calc.replace("LINE     (EXPR SEMI)", "LINE     (EXPR SEMI END)");
    await setEditor('grammar', bad);
    const li = await page.waitForSelector('#messages li.error');
    const where = await li.evaluate((e) => e.querySelector('.where').textContent);
    const line = bad.split('\n').findIndex((l) => l.includes('SEMI END')) + 1;
    assert.equal(where, 'line ' + line);
    assert.match(await li.evaluate((e) => e.textContent), /END/);
    await li.click();
    const at = await page.$eval('#grammar', (e) => e.selectionStart);
    assert.equal(at, bad.split('\n').slice(0, line - 1).join('\n').length + 1);
    assert.equal(await page.$eval('#grammar-marks mark.line', (m) => m.textContent.trim()), 'LINE     (EXPR SEMI END)');
  });

  await t.test('the state machine is drawn', async () => {
    await setEditor('grammar', "LR\n(NAME (AB)\n TITLE ('a b')\n RULES\n (AB (A B (REPEAT))\n  A ('a')\n  B ('b')\n )\n)\n");
    await setEditor('text', 'abb');
    await page.click('#show-machine');
    await page.waitForFunction(() => {
      const img = document.querySelector('#machine');
      return !img.hidden && img.complete && img.naturalWidth > 0;
    });
    assert.match(await page.$eval('#machine-note', (e) => e.textContent), /^\d+ states/);
    await page.click('#show-tree');
  });

  await t.test('a runaway grammar ends with the budget message, and the page goes on', async () => {
    await setEditor('grammar', levels());
    assert.match(await page.$eval('#status', (e) => e.textContent), /memory budget \(128 MiB\)/);
    assert.match(await page.$eval('#messages li', (e) => e.textContent), /budget/);
    await setEditor('grammar', calc);
    await setEditor('text', calcText);
    assert.match(await page.$eval('#status', (e) => e.textContent), /the text parses/);
  });

  await t.test('Save writes the named files', async () => {
    await setEditor('text', calcText + '7;\n');
    await page.click('#save');
    await page.waitForFunction(() => /^Saved /.test(document.querySelector('#status').textContent));
    assert.equal(fs.readFileSync(path.join(dir, 'CALC.TXT'), 'utf8'), calcText + '7;\n');
    assert.deepEqual(fs.readdirSync(dir).sort(), ['CALC.GR', 'CALC.TXT']);
  });

  if (process.env.TAVO_SCREENSHOT) {
    await setEditor('text', calcText);
    await (await nodeLabel('times')).click();
    await page.mouse.move(5, 5);
    await page.screenshot({ path: process.env.TAVO_SCREENSHOT });
  }
});
