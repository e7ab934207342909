// The demo company's webinar portal: its name, its recent lives with their covers, and the buttons a company page
// has ("全部直播", "我创建的", "创建直播"). Every button reaches the client through the script bridge, as the
// product's page does; the data (PORTAL) is written into the page by the stand-in.
(function () {
    var statusText = { '1': '即将开始', '2': '直播中', '3': '回放' };
    var statusClass = { '1': 'soon', '2': 'on', '3': '' };

    function element(tag, className, text) {
        var node = document.createElement(tag);
        if (className)
            node.className = className;
        if (text !== undefined)
            node.textContent = text;
        return node;
    }

    function open(model, extra) {
        if (!window.VelmoraBridge)
            return;
        var params = { model: model };
        for (var key in extra || {})
            params[key] = extra[key];
        VelmoraBridge.call('openactivityview', params);
    }

    function render() {
        document.getElementById('company').textContent = PORTAL.company;
        document.getElementById('logo').textContent = PORTAL.company.charAt(0);
        document.getElementById('foot').textContent = PORTAL.company + ' · 共 ' + PORTAL.lives.length + ' 场近期直播';
        var list = document.getElementById('lives');
        PORTAL.lives.forEach(function (live) {
            var card = element('div', 'card');
            card.id = 'live-' + live.id;
            var cover = element('div', 'cover');
            var img = element('img');
            img.src = live.cover;
            img.alt = '';
            cover.appendChild(img);
            cover.appendChild(element('span', 'badge ' + (statusClass[live.live_status] || ''),
                                      statusText[live.live_status] || '直播'));
            card.appendChild(cover);
            var info = element('div', 'info');
            info.appendChild(element('div', 'title', live.title));
            info.appendChild(element('div', 'time', live.start_time.substring(0, 16)));
            card.appendChild(info);
            card.onclick = function () { open('live', { id: live.id }); };
            list.appendChild(card);
        });
        if (!PORTAL.lives.length)
            list.appendChild(element('div', '', '暂无直播')).id = 'empty';
    }

    function wire() {
        var all = function () { open('companylive', { data: { topmenu: PORTAL.departments } }); };
        document.getElementById('all-lives').onclick = all;
        document.getElementById('more').onclick = all;
        document.getElementById('my-created').onclick = function () { open('mycreatedlive'); };
        document.getElementById('create-live').onclick = function () {
            open('createlivemeeting', { data: PORTAL.create });
        };
        document.body.setAttribute('data-bridge', 'ready');
    }

    render();
    if (window.VelmoraBridge)
        wire();
    else
        document.addEventListener('velmora-bridge-ready', wire);
})();
