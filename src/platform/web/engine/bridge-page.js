// The page's side of the bridge. A page posts "jsbridge:<command>:<callback id>:<percent-encoded parameters>" to
// the handler "JsBridge" (window.webkit.messageHandlers.JsBridge.postMessage(text), or window.JsBridge.postMessage);
// the client answers by calling VelmoraBridge.ResultCallBack(id, value). VelmoraBridge.call() builds the message
// and keeps the page's callback until its answer comes.
(function () {
    if (window.VelmoraBridge && window.VelmoraBridge.installed)
        return;
    var callbacks = {};
    var nextId = 1;
    function post(text) {
        document.dispatchEvent(new CustomEvent('velmora-jsbridge', { detail: String(text) }));
    }
    var handler = { postMessage: post };
    window.webkit = window.webkit || {};
    window.webkit.messageHandlers = window.webkit.messageHandlers || {};
    window.webkit.messageHandlers.JsBridge = handler;
    window.JsBridge = handler;
    window.VelmoraBridge = {
        installed: true,
        call: function (command, params, callback) {
            var id = 0;
            if (typeof callback === 'function') {
                id = nextId++;
                callbacks[id] = callback;
            }
            var text = params === undefined ? '' : (typeof params === 'string' ? params : JSON.stringify(params));
            post('jsbridge:' + command + ':' + id + ':' + encodeURIComponent(text));
            return id;
        },
        ResultCallBack: function (id, value) {
            var callback = callbacks[id];
            delete callbacks[id];
            if (callback)
                callback(value);
            else if (typeof window.onVelmoraResult === 'function')
                window.onVelmoraResult(id, value);
        }
    };
    document.dispatchEvent(new CustomEvent('velmora-bridge-ready'));
})();
