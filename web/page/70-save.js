// Save picture.
// A part of the page's script: script/build-web joins web/page/ into index.html in name order.

// The picture as the program holds it, once complete for the pointer's
// last position, as a PNG of its exact pixels.
const saveButton = document.getElementById("save");
saveButton.addEventListener("click", function () {
  if (!running) return;
  saveButton.disabled = true;
  (function whenComplete() {
    if (!yields.complete()) return void yields.later(whenComplete, 50);
    const bytes = Module.HEAPU8.subarray(Module._tessal2_pixels(),
      Module._tessal2_pixels() + canvas.width * canvas.height * 4);
    const image = new ImageData(canvas.width, canvas.height);
    for (let i = 0; i < bytes.length; i += 4) {  // blue, green, red, alpha
      image.data[i] = bytes[i + 2];
      image.data[i + 1] = bytes[i + 1];
      image.data[i + 2] = bytes[i];
      image.data[i + 3] = 255;
    }
    const sheet = document.createElement("canvas");
    sheet.width = canvas.width;
    sheet.height = canvas.height;
    sheet.getContext("2d").putImageData(image, 0, 0);
    const name = `tessal2-x${at[0]}-y${at[1]}.png`;
    sheet.toBlob(function (blob) {
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      yields.later(function () { URL.revokeObjectURL(link.href); }, 10000);
      saveButton.disabled = false;
    }, "image/png");
  })();
});
