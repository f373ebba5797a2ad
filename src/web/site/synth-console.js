// The first script of the audio worklet's scope, before FluidSynth, which keeps a hold of the
// console's functions as it loads. The worklet has a console of its own that some browsers
// keep out of the page's: what anything here prints goes to the page's console instead, where
// it can be seen (and where the tests look), once the synthesizer's node has a port to it.

globalThis.pageConsole = {
    port: null,
    held: [],
    connect(port) {
        this.port = port;
        for (const message of this.held.splice(0)) port.postMessage(message);
    },
};
for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
    console[level] = (...parts) => {
        const message = { type: 'console', level, text: parts.join(' ') };
        if (pageConsole.port) pageConsole.port.postMessage(message);
        else pageConsole.held.push(message);
    };
}
