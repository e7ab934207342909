// The demo pages' buttons: one for every bridge command the client knows. Each answer is written into #result.
(function () {
    function show(value) {
        document.getElementById('result').textContent = value;
    }
    var activities = [
        ['news', {}], ['live', { id: 501 }], ['topic', {}], ['mycreatedlive', {}],
        ['companylive', { data: { topmenu: [{ id: 1, title: '心内科' }, { id: 2, title: '内分泌科' }] } }],
        ['insidelive', {}], ['companyqrcode', {}], ['add_calendar_event', {}],
        ['createlivemeeting', { type: 'interactive', data: { pushlivetype: '2' } }],
        ['webview', { data: { path: location.origin + '/web/livetest', header: { title: '网页' } } }],
        ['datetime', {}], ['shortvideo', {}], ['subscribe', {}], ['direct_live', { id: 502 }]
    ];
    var commands = [
        ['opentopic', ''], ['opensystemnotice', '42'], ['openfeedback', '7'], ['collection', ''],
        ['openshare', ''], ['openpicturepreview', ''], ['settingwebview', ''], ['closeactivityview', ''],
        ['setshareobject', { key: 'greeting', data: 'it\'s a "test"\nline' }], ['getshareobject', 'greeting'],
        ['validatentoken', ''], ['wechatopeninfo', '']
    ];
    function add(id, label, run) {
        var button = document.createElement('button');
        button.id = id;
        button.textContent = label;
        button.onclick = run;
        document.getElementById('commands').appendChild(button);
    }
    function ready() {
        commands.forEach(function (c) {
            add('cmd-' + c[0], c[0], function () { VelmoraBridge.call(c[0], c[1], show); });
        });
        activities.forEach(function (a) {
            var params = Object.assign({ model: a[0] }, a[1]);
            add('act-' + a[0], a[0], function () { VelmoraBridge.call('openactivityview', params, show); });
        });
        document.body.setAttribute('data-bridge', 'ready');
    }
    if (window.VelmoraBridge)
        ready();
    else
        document.addEventListener('velmora-bridge-ready', ready);
})();
