// Runs in the client's own script world of the page's main frame: the page's scripts cannot reach it, nor can any
// sub-frame. It carries the page's bridge messages (posted as DOM events by bridge-page.js) to the client.
(function () {
    if (window.__velmoraBridgeHost)
        return;
    window.__velmoraBridgeHost = true;
    var endpoint = null;
    var waiting = [];
    new QWebChannel(qt.webChannelTransport, function (channel) {
        endpoint = channel.objects.bridge;
        waiting.forEach(function (text) { endpoint.postMessage(text); });
        waiting = [];
    });
    document.addEventListener('velmora-jsbridge', function (event) {
        var text = String(event.detail);
        if (endpoint)
            endpoint.postMessage(text);
        else
            waiting.push(text);
    });
})();
