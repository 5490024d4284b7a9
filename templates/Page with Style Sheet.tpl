<html>
<head>
<title>[Enter Title Here]</title>
<link rel="stylesheet" type="text/css" href="style.css">
</head>
<body>

<h1>[Enter Heading Here]</h1>

<p>[Enter Text Here]</p>

</body>
</html>
