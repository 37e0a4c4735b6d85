// Shows kelvra's blocked page, which browsers do not let an extension open
// as a data: address. The page's texts are read with an inert parser and
// shown as plain text; nothing from it runs.
"use strict";

const PREFIX = "data:text/html;charset=utf-8,";

function show() {
  let page = "";
  try {
    const url = decodeURIComponent(location.hash.slice(1));
    if (url.startsWith(PREFIX)) page = decodeURIComponent(url.slice(PREFIX.length));
  } catch (error) {
    page = "";
  }
  const parsed = new DOMParser().parseFromString(page, "text/html");
  const target = parsed.querySelector(".target");
  const paragraphs = parsed.querySelectorAll("p");
  document.getElementById("target").textContent = target ? target.textContent : "";
  document.getElementById("message").textContent =
      paragraphs.length > 1 ? paragraphs[paragraphs.length - 1].textContent : "";
}

show();
window.addEventListener("hashchange", show);
