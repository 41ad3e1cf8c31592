// Drives the phone remote's page in Debian's Chromium, as a phone would: pairs with the code, sees
// the first slide's notes as text (the markup in them never becomes part of the page), presses Next
// and waits until LIVE shows the next slide, finds every control on the screen upright and on its
// side with long notes scrolling in their box. Then the phone sleeps (its socket goes silent) and the
// page comes back by itself, paired, without the code.
// Arguments: the page's address, the pairing code and the first slide's notes. Exits 0 when all of
// it happened.
import { chromium } from 'playwright-core';

const [url, code, firstNotes] = process.argv.slice(2);
const shots = process.env.KORLAMI_REMOTE_SCREENSHOTS;
const step = (text) => console.log(`step: ${text}`);

// Everything fits on the screen without scrolling the page, Next and Previous are big enough for a
// thumb, and the notes have room to be read.
async function checkLayout(page, orientation) {
  const problems = await page.evaluate(() => {
    const found = [];
    const width = window.innerWidth;
    const height = window.innerHeight;
    if (document.documentElement.scrollWidth > width || document.documentElement.scrollHeight > height)
      found.push(`the page is ${document.documentElement.scrollWidth}x${document.documentElement.scrollHeight}`);
    for (const id of ['countdown', 'timer', 'live', 'nextPicture', 'notesText', 'previous', 'next', 'blackout', 'laser']) {
      const box = document.getElementById(id).getBoundingClientRect();
      if (box.left < 0 || box.top < 0 || box.right > width + 0.5 || box.bottom > height + 0.5 || !box.width || !box.height)
        found.push(`#${id} at ${box.left},${box.top} ${box.width}x${box.height}`);
    }
    for (const id of ['next', 'previous']) {
      const box = document.getElementById(id).getBoundingClientRect();
      if (box.width < 96 || box.height < 56)
        found.push(`#${id} is only ${box.width}x${box.height}`);
    }
    if (document.getElementById('notesText').getBoundingClientRect().height < 44)
      found.push('the notes have no room');
    return found;
  });
  if (problems.length)
    throw new Error(`${orientation}: ${problems.join('; ')}`);
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true });
try {
  const context = await browser.newContext({ viewport: { width: 390, height: 780 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  // The page must load nothing from anywhere but the program.
  const foreign = [];
  page.on('request', (request) => {
    const address = request.url();
    if (!address.startsWith(url) && !address.startsWith('ws://') && !address.startsWith('blob:'))
      foreign.push(address);
  });
  page.on('console', (message) => console.log(`page: ${message.text()}`));
  // The page's clock, so that the test can let a minute pass at once.
  await page.clock.install();
  await page.goto(url);
  await page.waitForSelector('#pairing:not([hidden])');
  step('pairing page shown');
  await page.fill('#code', code);
  await page.click('#pairButton');
  await page.waitForSelector('#remote:not([hidden])');
  await page.waitForFunction(() => document.getElementById('livePosition').textContent === '1 / 4');
  await page.waitForFunction(() => document.getElementById('live').naturalWidth > 0);
  const firstLive = await page.getAttribute('#live', 'src');
  step('paired, LIVE shows slide 1');
  await page.waitForFunction((text) => document.getElementById('notesText').textContent === text, firstNotes);
  const injected = await page.evaluate(() => document.querySelectorAll('#notesWords *').length + (window.injected ? 1 : 0));
  if (injected)
    throw new Error('the notes became part of the page');
  step('notes shown as text');

  await page.tap('#next');
  await page.waitForFunction(() => document.getElementById('livePosition').textContent === '2 / 4');
  await page.waitForFunction((before) => {
    const live = document.getElementById('live');
    return live.src && live.src !== before && live.complete && live.naturalWidth > 0;
  }, firstLive);
  step('Next pressed, LIVE shows slide 2');
  await page.waitForSelector('#notesText.empty', { state: 'attached' });

  // Long notes scroll in their box; the page around them stays put.
  await page.tap('#next');
  await page.waitForFunction(() => document.getElementById('livePosition').textContent === '3 / 4');
  await page.waitForFunction(() => {
    const notes = document.getElementById('notesText');
    return notes.textContent.startsWith('Line 1 ') && notes.scrollHeight > notes.clientHeight;
  });
  await checkLayout(page, 'portrait');
  if (shots)
    await page.screenshot({ path: `${shots}/portrait.png` });
  await page.setViewportSize({ width: 780, height: 390 });
  await checkLayout(page, 'landscape');
  if (shots)
    await page.screenshot({ path: `${shots}/landscape.png` });
  await page.setViewportSize({ width: 390, height: 780 });
  step('every control on the screen upright and on its side, long notes scroll');

  // The phone slept: its socket still looks open, but nothing comes through it. After 40 s of
  // silence the page gives it up and connects again, paired still.
  const again = page.waitForEvent('websocket', { timeout: 15000 });
  await page.clock.fastForward('01:00');
  await again;
  step('silent socket given up, connected again');
  await page.waitForSelector('#connection.ok', { state: 'attached' });
  await page.tap('#previous');
  await page.waitForFunction(() => document.getElementById('livePosition').textContent === '2 / 4');
  step('back after sleep, paired without the code');

  // A reload keeps the pairing too.
  await page.reload();
  await page.waitForSelector('#remote:not([hidden])');
  await page.waitForFunction(() => document.getElementById('livePosition').textContent === '2 / 4');
  step('reloaded, still paired');

  if (foreign.length)
    throw new Error(`the page asked for outside addresses: ${foreign.join(', ')}`);
  console.log('ok');
} finally {
  await browser.close();
}
