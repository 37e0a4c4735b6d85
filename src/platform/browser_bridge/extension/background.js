// kelvra browser bridge: tells kelvra the address of the active tab of the
// last focused window whenever it changes, and on kelvra's request replaces
// that address with kelvra's blocked page. It talks only to kelvra's native
// host and never runs or opens anything else.
"use strict";

const HOST = "com.vantrell.kelvra.browser_bridge";
const PROTOCOL = 1;
// kelvra only ever sends its own blocked page; nothing else is followed.
const BLOCKED_PAGE_PREFIX = "data:text/html;charset=utf-8,";
const FIRST_RETRY_MS = 5000;
const LAST_RETRY_MS = 300000;

const api = globalThis.browser ?? globalThis.chrome;

let port = null;
let connectedAt = 0;
let retryDelay = FIRST_RETRY_MS;
let nextAttemptAt = 0;
let retryTimer = null;
let lastReport = null;
let privateWindows = null;

// Whether the browser lets this extension run in private (incognito)
// windows; null where it does not tell. Firefox and Chromium's Manifest V3
// answer with a promise; a browser that wants a callback gets one.
function askPrivateWindows() {
  const ask = api.extension && api.extension.isAllowedIncognitoAccess;
  if (typeof ask !== "function") return Promise.resolve(null);
  const answer = (allowed) => (typeof allowed === "boolean" ? allowed : null);
  try {
    const pending = ask.call(api.extension);
    if (pending && typeof pending.then === "function") return pending.then(answer, () => null);
  } catch (error) {
    // Only the callback form here.
  }
  return new Promise((resolve) => {
    try {
      ask.call(api.extension, (allowed) => resolve(answer(allowed)));
    } catch (error) {
      resolve(null);
    }
  });
}

function connect() {
  if (port || Date.now() < nextAttemptAt) return;
  let opened;
  try {
    opened = api.runtime.connectNative(HOST);
  } catch (error) {
    scheduleRetry();
    return;
  }
  port = opened;
  connectedAt = Date.now();
  lastReport = null;
  opened.onMessage.addListener((message) => {
    handleHostMessage(message).catch(() => {});
  });
  opened.onDisconnect.addListener(() => {
    if (port !== opened) return;
    port = null;
    // kelvra is not running, or quit: try again later, less often each time.
    retryDelay = Date.now() - connectedAt > 30000 ? FIRST_RETRY_MS
                                                  : Math.min(retryDelay * 2, LAST_RETRY_MS);
    scheduleRetry();
  });
  askPrivateWindows().then((allowed) => {
    privateWindows = allowed;
    send({type: "hello", protocol: PROTOCOL, version: api.runtime.getManifest().version,
          privateWindows: allowed});
    report();
  });
}

function scheduleRetry() {
  nextAttemptAt = Date.now() + retryDelay;
  if (retryTimer) clearTimeout(retryTimer);
  retryTimer = setTimeout(() => {
    retryTimer = null;
    connect();
  }, retryDelay);
}

function send(message) {
  if (!port) return;
  try {
    port.postMessage(message);
  } catch (error) {
    // The port closed under us; onDisconnect takes it from here.
  }
}

function addressOf(tab) {
  if (!tab) return "";
  // A navigation under way counts already: a blocked page is caught before
  // it has finished loading.
  return tab.pendingUrl || tab.url || "";
}

async function focusedTab() {
  const window = await api.windows.getLastFocused({windowTypes: ["normal"]});
  const [tab] = await api.tabs.query({active: true, windowId: window.id});
  return {tab, focused: Boolean(window.focused)};
}

async function report() {
  if (!port) {
    connect();
    return;
  }
  let state;
  try {
    state = await focusedTab();
  } catch (error) {
    return;  // no normal window
  }
  // The browser may change it while connected (its extension settings).
  privateWindows = await askPrivateWindows();
  const url = addressOf(state.tab);
  const key = url + "\n" + state.focused + "\n" + privateWindows;
  if (key === lastReport) return;
  lastReport = key;
  send({type: "tab", url, focused: state.focused, privateWindows});
}

// Browsers do not let an extension open a data: address over a loaded page
// (Chromium ignores it, Firefox refuses it), so kelvra's page is shown by a
// page of this extension, which reads the page's texts and nothing else.
function blockedPageFor(url) {
  return api.runtime.getURL("blocked.html") + "#" + encodeURIComponent(url);
}

async function handleHostMessage(message) {
  if (!message || typeof message !== "object" || !Number.isInteger(message.id)) return;
  const reply = (fields) => send(Object.assign({type: "reply", id: message.id}, fields));
  try {
    if (message.type === "query") {
      const state = await focusedTab();
      reply({ok: true, url: addressOf(state.tab), focused: state.focused});
    } else if (message.type === "navigate") {
      if (typeof message.url !== "string" || !message.url.startsWith(BLOCKED_PAGE_PREFIX)) {
        reply({ok: false, error: "Only kelvra's blocked page can be opened."});
        return;
      }
      const state = await focusedTab();
      if (!state.tab) {
        reply({ok: true});
        return;
      }
      await api.tabs.update(state.tab.id, {url: blockedPageFor(message.url)});
      reply({ok: true});
    } else {
      reply({ok: false, error: "Unknown request."});
    }
  } catch (error) {
    reply({ok: false, error: String((error && error.message) || error)});
  }
}

api.tabs.onActivated.addListener(() => report());
api.tabs.onUpdated.addListener((tabId, change) => {
  if (change.url !== undefined || change.status !== undefined) report();
});
api.windows.onFocusChanged.addListener(() => report());
api.runtime.onStartup.addListener(() => connect());
api.runtime.onInstalled.addListener(() => connect());
connect();
