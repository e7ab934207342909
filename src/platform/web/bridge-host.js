// Runs in the client's own script world of the page's main frame: the page's scripts cannot reach it, nor can any
// sub-frame. It carries the page's bridge messages (posted as DOM events by bridge-page.js) to the client, and keeps
// what crosses bounded: a message that is not text or longer than __MAX_CHARS__ characters is dropped here, and so is
// every message beyond a burst of __BURST__ or __PER_SECOND__ a second on average.
(function () {
    if (window.__velmoraBridgeHost)
        return;
    window.__velmoraBridgeHost = true;
    var maxChars = __MAX_CHARS__;
    var burst = __BURST__;
    var perSecond = __PER_SECOND__;
    var tokens = burst;
    var tokensAt = Date.now();
    var endpoint = null;
    var waiting = [];
    function admit(text) {
        if (typeof text !== 'string' || text.length > maxChars)
            return false;
        var now = Date.now();
        tokens = Math.min(burst, tokens + (now - tokensAt) * perSecond / 1000);
        tokensAt = now;
        if (tokens < 1)
            return false;
        tokens -= 1;
        return true;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
        endpoint = channel.objects.bridge;
        waiting.forEach(function (text) { endpoint.postMessage(text); });
        waiting = [];
    });
    document.addEventListener('velmora-jsbridge', function (event) {
        var text = event.detail;
        if (!admit(text))
            return;
        if (endpoint)
            endpoint.postMessage(text);
        else
            waiting.push(text);
    });
})();
