// Drives the phone remote's page in Debian's Chromium, as a phone would: pairs with the code,
// presses Next and waits until LIVE shows the next slide. Then the phone sleeps (its socket goes
// silent) and the page comes back by itself, paired, without the code.
// Arguments: the page's address and the pairing code. Exits 0 when all of it happened.
import { chromium } from 'playwright-core';

const [url, code] = process.argv.slice(2);
const shots = process.env.KORLAMI_REMOTE_SCREENSHOTS;
const step = (text) => console.log(`step: ${text}`);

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
  if (shots)
    await page.screenshot({ path: `${shots}/portrait.png` });

  await page.tap('#next');
  await page.waitForFunction(() => document.getElementById('livePosition').textContent === '2 / 4');
  await page.waitForFunction((before) => {
    const live = document.getElementById('live');
    return live.src && live.src !== before && live.complete && live.naturalWidth > 0;
  }, firstLive);
  step('Next pressed, LIVE shows slide 2');

  await page.setViewportSize({ width: 780, height: 390 });
  if (shots)
    await page.screenshot({ path: `${shots}/landscape.png` });

  // The phone slept: its socket still looks open, but nothing comes through it. After 40 s of
  // silence the page gives it up and connects again, paired still.
  const again = page.waitForEvent('websocket', { timeout: 15000 });
  await page.clock.fastForward('01:00');
  await again;
  step('silent socket given up, connected again');
  await page.waitForSelector('#connection.ok', { state: 'attached' });
  await page.tap('#previous');
  await page.waitForFunction(() => document.getElementById('livePosition').textContent === '1 / 4');
  step('back after sleep, paired without the code');

  // A reload keeps the pairing too.
  await page.reload();
  await page.waitForSelector('#remote:not([hidden])');
  await page.waitForFunction(() => document.getElementById('livePosition').textContent === '1 / 4');
  step('reloaded, still paired');

  if (foreign.length)
    throw new Error(`the page asked for outside addresses: ${foreign.join(', ')}`);
  console.log('ok');
} finally {
  await browser.close();
}
