'use strict';
// The remote page: pairs once with the code on the presenter's screen, keeps the token it gets in
// this browser, and from then on mirrors the show and the live slide's notes and sends Next,
// Previous, blackout and the countdown's start and pause. It reconnects by itself after the phone
// slept or the network dropped.
(() => {
  const tokenKey = 'korlamiRemoteToken';
  const texts = document.body.dataset;
  const $ = (id) => document.getElementById(id);
  const pictures = { L: $('live'), N: $('nextPicture'), T: $('notesPicture') };
  let socket = null;
  let retryMs = 500;
  let retryTimer = 0;
  let lastHeard = 0;
  let paired = false;

  function show(view) {
    $('pairing').hidden = view !== 'pairing';
    $('remote').hidden = view !== 'remote';
  }

  function setConnection(text) {
    const bar = $('connection');
    bar.textContent = text;
    bar.classList.toggle('ok', !text);
  }

  function send(message) {
    if (socket && socket.readyState === WebSocket.OPEN)
      socket.send(JSON.stringify(message));
  }

  function forgetToken() {
    try { localStorage.removeItem(tokenKey); } catch (e) { /* private mode */ }
  }

  function storedToken() {
    try { return localStorage.getItem(tokenKey); } catch (e) { return null; }
  }

  function storeToken(token) {
    try { localStorage.setItem(tokenKey, token); } catch (e) { /* kept for this visit only */ }
  }

  function setPicture(which, data) {
    const image = pictures[which];
    if (!image)
      return;
    if (image.src)
      URL.revokeObjectURL(image.src);
    if (data.byteLength > 1)
      image.src = URL.createObjectURL(new Blob([data.slice(1)], { type: 'image/jpeg' }));
    else
      image.removeAttribute('src');
    if (image === pictures.T) {
      notesShown();
      $('notesText').scrollTop = 0;
    }
  }

  function showStatus(status) {
    $('livePosition').textContent = status.live >= 0 ? `${status.live + 1} / ${status.pages}` : '';
    $('nextText').textContent = status.next;
    const clock = $('countdown');
    clock.textContent = status.countdown;
    clock.dataset.warning = status.warning;
    $('clockBar').classList.toggle('overtime', status.overtime);
    $('timer').textContent = status.running ? texts.pause : texts.start;
    const slideTime = $('slideTime');
    slideTime.textContent = status.slideTime;
    slideTime.classList.toggle('over', status.slideOver);
    $('paceText').textContent = status.pace;
    $('pace').dataset.state = status.paceState;
    $('laser').classList.toggle('on', status.laser);
    const blackout = $('blackout');
    blackout.textContent = status.blackout ? texts.resume : texts.blackout;
    blackout.classList.toggle('on', status.blackout);
    $('blackoutBanner').hidden = !status.blackout;
  }

  // The notes are the operator's or the document's words: shown as text, never read as markup. A
  // document that keeps its notes in its pages sends them as a picture instead.
  function notesShown() {
    $('notesText').classList.toggle('empty', !$('notesWords').textContent && !pictures.T.hasAttribute('src'));
  }

  function showNotes(text) {
    $('notesWords').textContent = text;
    notesShown();
    $('notesText').scrollTop = 0;
  }

  function unpaired() {
    forgetToken();
    paired = false;
    setPicture('T', new ArrayBuffer(1));
    showNotes('');
    show('pairing');
  }

  function onMessage(event) {
    lastHeard = Date.now();
    if (typeof event.data !== 'string') {
      const bytes = new Uint8Array(event.data);
      if (bytes.length)
        setPicture(String.fromCharCode(bytes[0]), event.data);
      return;
    }
    let message;
    try { message = JSON.parse(event.data); } catch (e) { return; }
    switch (message.type) {
    case 'paired':
      storeToken(message.token);
      // fall through
    case 'welcome':
      paired = true;
      $('pairMessage').textContent = '';
      show('remote');
      break;
    case 'unknownToken':
      unpaired();
      break;
    case 'wrongCode':
      $('pairMessage').textContent = texts.wrongCode.replace('%1', message.left);
      $('code').select();
      break;
    case 'locked':
      $('pairMessage').textContent = texts.locked.replace('%1', message.seconds);
      break;
    case 'dropped':
      unpaired();
      $('pairMessage').textContent = texts.dropped;
      break;
    case 'status':
      showStatus(message);
      break;
    case 'notes':
      showNotes(typeof message.text === 'string' ? message.text : '');
      break;
    }
  }

  function connect() {
    clearTimeout(retryTimer);
    retryTimer = 0;
    if (socket && (socket.readyState === WebSocket.OPEN || socket.readyState === WebSocket.CONNECTING))
      return;
    setConnection(texts.connecting);
    socket = new WebSocket(`ws://${location.host}/ws`);
    socket.binaryType = 'arraybuffer';
    socket.onopen = () => {
      retryMs = 500;
      lastHeard = Date.now();
      setConnection('');
      const token = storedToken();
      if (token)
        send({ hello: token });
      else
        show('pairing');
    };
    socket.onmessage = onMessage;
    socket.onclose = () => {
      socket = null;
      setConnection(texts.offline);
      if (!document.hidden)
        retryTimer = setTimeout(connect, retryMs);
      retryMs = Math.min(retryMs * 2, 5000);
    };
  }

  // A phone that slept may hold a socket that no longer leads anywhere: the server speaks at least
  // every 15 s, so a longer silence means the connection is gone.
  setInterval(() => {
    if (socket && socket.readyState === WebSocket.OPEN && Date.now() - lastHeard > 40000)
      socket.close();
  }, 5000);
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) {
      retryMs = 500;
      connect();
    }
  });
  window.addEventListener('online', connect);
  window.addEventListener('pageshow', connect);

  $('pairForm').addEventListener('submit', (event) => {
    event.preventDefault();
    const code = $('code').value.replace(/\D/g, '');
    const name = (navigator.userAgentData && navigator.userAgentData.platform) || navigator.platform || '';
    send({ pair: code, name: name });
  });
  const command = (id, name) => $(id).addEventListener('click', () => {
    if (!paired)
      return;
    if (navigator.vibrate)
      navigator.vibrate(15);
    send({ do: name });
  });
  command('next', 'next');
  command('previous', 'previous');
  command('blackout', 'blackout');
  command('timer', 'timer');
  command('laser', 'laser');

  // A finger on LIVE points on the slide: its place on the picture as drawn, (0, 0) top-left to
  // (1, 1) bottom-right, at most once a frame; lifting it takes the pointer away.
  const frame = document.querySelector('#liveFigure .frame');
  let pending = null;
  let pointing = false;
  function slidePosition(event) {
    const image = pictures.L;
    const box = image.getBoundingClientRect();
    if (!image.naturalWidth || !box.width || !box.height)
      return null;
    const scale = Math.min(box.width / image.naturalWidth, box.height / image.naturalHeight);
    const width = image.naturalWidth * scale;
    const height = image.naturalHeight * scale;
    const left = box.left + (box.width - width) / 2;
    const top = box.top + (box.height - height) / 2;
    return [(event.clientX - left) / width, (event.clientY - top) / height];
  }
  function point(event) {
    if (!pointing || !paired)
      return;
    const first = pending === null;
    pending = slidePosition(event);
    if (first)
      requestAnimationFrame(() => {
        if (pending)
          send({ point: pending });
        pending = null;
      });
  }
  frame.addEventListener('pointerdown', (event) => {
    pointing = true;
    frame.setPointerCapture(event.pointerId);
    point(event);
  });
  frame.addEventListener('pointermove', point);
  const lift = () => {
    if (!pointing)
      return;
    pointing = false;
    pending = null;
    send({ point: null });
  };
  frame.addEventListener('pointerup', lift);
  frame.addEventListener('pointercancel', lift);
  connect();
})();
