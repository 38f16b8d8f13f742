// parameters handling
//
// The page's end of the channel to the plug-in. The plug-in evaluates calls of the functions
// SPVFD, SCVFD, SCMFD, SAMFD, SMMFD and SSMFD; the page answers through IPlugSendMsg, which the
// web view defines before any script of the page runs.

// Payloads cross as UTF-8 text in standard base64, both ways: atob and btoa alone take one
// byte per character, which garbles names beyond ASCII and cannot send most of them.
function base64ToText(b64) {
  const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
  return new TextDecoder().decode(bytes);
}

function textToBase64(text) {
  let binary = "";
  for (const byte of new TextEncoder().encode(String(text))) {
    binary += String.fromCharCode(byte);
  }
  return btoa(binary);
}

// ---- plug-in to page ----

function SPVFD(paramIdx, val) {
  console.log("paramIdx: " + paramIdx + " value:" + val);
  OnParamChange(paramIdx, val);
}

function SCVFD(ctrlTag, val) {
  window.dispatchEvent(new CustomEvent("ControlChange", { detail: { tag: ctrlTag, value: val } }));
}

function SCMFD(ctrlTag, msgTag, msgSize, msg) {
  console.log("SCMFD ctrlTag: " + ctrlTag + " msgTag:" + msgTag + "msg:" + msg);
  if (msgTag == -1) {
    SetupControls();
    const paramData = JSON.parse(base64ToText(msg));
    parameters.push(paramData);
    for (const control of GetControlByParamId(paramData.id)) {
      control.setParamData(paramData);
    }
  }
}

function SAMFD(msgTag, dataSize, msg) {
  OnArbitraryMessage(msgTag, msg);
}

function SMMFD(statusByte, dataByte1, dataByte2) {
  console.log("Got MIDI Message" + statusByte + ":" + dataByte1 + ":" + dataByte2);
}

function SSMFD(offset, size, msg) {
  console.log("Got Sysex Message");
}

// ---- page to plug-in ----

function hostIsPresent() {
  return typeof IPlugSendMsg === 'function';
}

function SPVFUI(paramIdx, value) {
  // The plug-in reads both as numbers; a value that is not one (a gesture before the
  // descriptions arrived, a typed text with no normalised value) must never reach it.
  if (!Number.isInteger(paramIdx) || paramIdx < 0 || !Number.isFinite(value)) {
    console.log("SPVFUI dropped: paramIdx " + paramIdx + " value " + value);
    return;
  }
  if (hostIsPresent()) {
    IPlugSendMsg({ msg: "SPVFUI", paramIdx: paramIdx, value: value });
  }
}

function BPCFUI(paramIdx) {
  if (hostIsPresent()) {
    IPlugSendMsg({ msg: "BPCFUI", paramIdx: paramIdx });
  }
}

function EPCFUI(paramIdx) {
  if (hostIsPresent()) {
    IPlugSendMsg({ msg: "EPCFUI", paramIdx: paramIdx });
  }
}

function SAMFUI(msgTag, ctrlTag = -1, data = 0) {
  console.log(data);
  if (hostIsPresent()) {
    IPlugSendMsg({ msg: "SAMFUI", msgTag: msgTag, ctrlTag: ctrlTag, data: textToBase64(data) });
  }
}

function SMMFUI(statusByte, dataByte1, dataByte2) {
  if (hostIsPresent()) {
    IPlugSendMsg({ msg: "SMMFUI", statusByte: statusByte, dataByte1: dataByte1, dataByte2: dataByte2 });
  }
}

function SSMFUI(data = 0) {
  if (hostIsPresent()) {
    IPlugSendMsg({ msg: "SSMFUI", data: data });
  }
}
